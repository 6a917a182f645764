/*
 * Turns null enumerators and operations into a plain next-frame wait, and steps coroutines from
 * yield to yield.
 */
#include "engine/core/Routine.h"

namespace engine {

YieldInstruction::YieldInstruction(Enumerator e) : kind(YieldKind::Nested), nested(std::move(e)) {
    if (!nested) kind = YieldKind::NextFrame;
}
YieldInstruction::YieldInstruction(AsyncOperationPtr op) : kind(YieldKind::Async), async(std::move(op)) {
    if (!async) kind = YieldKind::NextFrame;
}
YieldInstruction::YieldInstruction(RoutineHandle h) : kind(YieldKind::Routine), routine(std::move(h)) {}

void IEnumerator::Reset() { throw NotSupportedException("this routine cannot be reset"); }

bool Routine::MoveNext() {
    if (!h_ || h_.done()) return false;
    // Clears the last wait, so a routine that ends does not leave it in Current().
    h_.promise().current = YieldInstruction{};
    h_.resume();
    if (auto e = h_.promise().error) {
        // The coroutine has ended by now, so a later MoveNext() returns false.
        h_.promise().error = nullptr;
        std::rethrow_exception(e);
    }
    return !h_.done();
}

}  // namespace engine
