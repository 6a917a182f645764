/*
 * Loads content that a scene waits for and reports one overall progress value meanwhile. Loadables
 * enter a queue in SceneLoaderBase's state, either directly or through an offer that queues them
 * once a transition targets a matching scene. LoadResourcesAction turns a waiting queue into a
 * routine that takes the first unfinished loadable, steps its enumerator to the end and then scans
 * again. A load can also be started ahead on its own coroutine; the queue then waits for that load
 * instead of starting a second.
 */
#include "framework/scenes/Loadables.h"

#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"
#include "framework/localization/Language.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/ServiceMessage.h"

namespace framework {

// ---- LoadableObject -----------------------------------------------------------------

std::string LoadableObject::BytesToString(double current, double total) {
    static const char* units[] = {"b", "Kb", "Mb", "Gb"};
    // The unit comes from the total alone, so both figures share it: 512 of 1536 gives power 1 and
    // divisor 1024, hence "0.5/1.5 Kb". A total of zero or less skips the logarithm and stays in
    // bytes.
    int power = total > 0 ? static_cast<int>(std::floor(std::log(total) / std::log(1024.0))) : 0;
    // Sizes of a terabyte and more stay in gigabytes rather than leaving the unit table.
    power = std::clamp(power, 0, 3);
    double div = std::pow(1024.0, power);
    auto fmt = [](double v) {
        v = std::round(v * 100.0) / 100.0;
        std::ostringstream ss;
        ss << v;
        return ss.str();
    };
    return fmt(current / div) + "/" + fmt(total / div) + " " + units[power];
}

std::string LoadableObject::GetProgressBytesString() const {
    if (content_length == 0) return "";
    return BytesToString(progress() * static_cast<double>(content_length), static_cast<double>(content_length));
}

// Takes a shared pointer so the object outlives the load even when its other owners let go.
// loadPrepared marks the load as begun, which stops LoadAsync from starting another; if it has
// been cleared by the time the instruction ends, isDone_ stays false.
engine::Routine LoadableObject::DefaultLoader(std::shared_ptr<LoadableObject> self) {
    self->isDone_ = false;
    self->loadPrepared = true;
    if (auto instr = self->GetInstruction()) co_yield engine::YieldInstruction(instr);
    if (self->loadPrepared) self->isDone_ = true;
}

engine::Enumerator LoadableObject::GetEnumerator() {
    loadMode = modeLoadForNextScene;
    if (!loadPrepared) return std::make_shared<engine::Routine>(DefaultLoader(shared_from_this()));
    // Already loading on its own: wait for that load, but not past its end.
    return std::make_shared<WaitUntilDone>(shared_from_this(), asyncLoad_);
}

void LoadableObject::LoadForNextScene() {
    if (isDone_) {
        engine::Debug::LogError("LoadableObject already loaded, but you try call LoadForNextScene().");
        return;
    }
    SceneLoaderBase::AddLoadable(shared_from_this());
}

void LoadableObject::LoadAsync() {
    if (isDone_ || loadPrepared) return;
    loadMode = modeLoadAsync;
    asyncLoad_ = CoroutineHandler::Start(DefaultLoader(shared_from_this()), false);
}

// Outside the zero scene the load starts at once; in the zero scene it waits until the queue is
// run. It is queued in both cases, and GetEnumerator then joins a load that is under way.
void LoadableObject::LoadOnZeroScene() {
    if (isDone_) {
        engine::Debug::LogError("LoadableObject already loaded, but you try call LoadOnZeroScene().");
        return;
    }
    if (!loadPrepared && SceneLoaderBase::GetCurrentSceneName() != SceneLoaderBase::zero_scene) LoadAsync();
    SceneLoaderBase::AddLoadable(shared_from_this());
}

// An empty list stands for every target scene. When a transition to a matching scene is already
// running, the object goes straight into the queue; otherwise its first attachment registers it as
// an offer, and TryShow queues it when such a transition comes.
void LoadableObject::SetNecessaryFor(std::vector<std::string> scenes) {
    if (isDone_) return;
    bool wasAttached = dependent_scenes.has_value();
    auto handler = SceneLoaderBase::GetTransitionHandler();
    bool forThis = handler && (scenes.empty() || std::find(scenes.begin(), scenes.end(), handler->target_scene) !=
                                                     scenes.end());
    if (forThis) {
        SceneLoaderBase::AddLoadable(shared_from_this());
        if (wasAttached) SceneLoaderBase::RemoveOffer(this);
    } else if (!wasAttached) {
        dependent_scenes = scenes;  // registered offers must already answer IsValid
        SceneLoaderBase::AddOffer(std::static_pointer_cast<ISceneOffer>(shared_from_this()));
    }
    dependent_scenes = std::move(scenes);
}

// The queue entry is matched by pointer, so another loadable with the same identifier keeps its
// place.
void LoadableObject::ClearNecessaryAll() {
    if (isDone_) return;
    SceneLoaderBase::RemoveOffer(this);
    // Leaves the queue without being disposed: it may still be loaded later.
    SceneLoaderBase::state().loaddable_list.remove_if([this](const LoadablePtr& p) { return p.get() == this; });
    dependent_scenes.reset();
}

bool LoadableObject::IsValidURL() const {
    const std::string& u = identifier_;
    if (u.rfind("https://", 0) != 0 || u.size() <= 8) return false;
    std::string host = u.substr(8, u.find_first_of("/?#", 8) - 8);
    if (host.empty()) return false;
    for (unsigned char c : u)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

// Uses the offer check as a signal that a transition is coming; replying Skipped lets the
// remaining offers be asked too. A switch to the scene already active queues nothing.
OfferReply LoadableObject::TryShow(const std::string& current_scene, const std::string& target_scene) {
    if (current_scene != target_scene && dependent_scenes &&
        (dependent_scenes->empty() ||
         std::find(dependent_scenes->begin(), dependent_scenes->end(), target_scene) != dependent_scenes->end()))
        SceneLoaderBase::AddLoadable(shared_from_this());
    return OfferReply::Skipped;
}

float LoadableEnumerator::progress() const {
    // Climbs from 0 towards 1 at 0.3 per second and then drops back: at 5 s the product is 1.5,
    // which gives 0.5.
    double t = engine::Time::timeAsDouble() * 0.3;
    return static_cast<float>(t - std::floor(t));
}

// ---- async operation wrapper --------------------------------------------------------

LoadableAsyncOperation::LoadableAsyncOperation(engine::AsyncOperationPtr op) : operation(std::move(op)) {
    // Without an operation there is nothing to wait for, so the wrapper counts as done from the
    // start and keeps an empty identifier.
    if (!operation) {
        disposed = true;
        return;
    }
    hashCode = std::to_string(reinterpret_cast<uintptr_t>(operation.get()));
}

engine::Enumerator LoadableAsyncOperation::GetEnumerator() {
    return std::static_pointer_cast<engine::IEnumerator>(shared_from_this());
}

LoadableAsyncOperation& LoadableAsyncOperation::OnComplete(std::function<void(engine::AsyncOperation*)> onComplete) {
    if (!onComplete) throw engine::ArgumentNullException("onComplete");
    if (disposed || !operation) {
        onComplete(operation.get());
        return *this;
    }
    operation->completed += engine::Delegate<void(engine::AsyncOperation*)>(std::move(onComplete));
    return *this;
}

void LoadableAsyncOperation::LoadForNextScene() { SceneLoaderBase::AddLoadable(shared_from_this()); }

std::shared_ptr<LoadableAsyncOperation> LoadableExtensions::OnComplete(
    engine::AsyncOperationPtr operation, std::function<void(engine::AsyncOperation*)> callback) {
    if (!callback) throw engine::ArgumentNullException("callback");
    // A finished or absent operation calls back before this returns, and the wrapper is disposed
    // so that AddLoadable will not queue it.
    if (!operation || operation->isDone) {
        callback(operation.get());
        auto w = std::make_shared<LoadableAsyncOperation>(operation);
        w->Dispose();
        return w;
    }
    auto w = std::make_shared<LoadableAsyncOperation>(operation);
    w->OnComplete(std::move(callback));
    return w;
}

// ---- running the queue --------------------------------------------------------------

namespace {

struct LoadResourcesState {
    float load_percent = 0;
    std::string loading_message;
    bool messageShown = false;
    float done_percent = 0;
    size_t count = 1;

    // Each loadable owns an equal share of the bar: with 4 queued, 1 done and progress 0.5 the
    // target is 0.25 + 0.125 = 0.375. The shown value moves towards it by at most deltaTime per
    // call, which smooths jumps.
    void UpdateLoadPercent(float progress) {
        float target = done_percent + progress / static_cast<float>(std::max<size_t>(count, 1));
        load_percent = engine::Mathf::MoveTowards(load_percent, target, engine::Time::deltaTime());
        SceneLoaderBase::ChangeLoadProgress(load_percent);
    }
    void HandleMessage(const std::string& bytes) {
        if (!bytes.empty()) {
            if (!messageShown) {
                messageShown = true;
                ServiceMessage::Show(loading_message, 0);
                ServiceMessage::SetPosition(7);
                ServiceMessage::SetAlligment(2);
            }
            ServiceMessage::SetMessage(bytes + loading_message);
        } else if (messageShown) {
            messageShown = false;
            ServiceMessage::Hide(0);
        }
    }
};

engine::Routine HandleLoadable(LoadablePtr loadable, std::shared_ptr<LoadResourcesState> st) {
    SceneLoaderBase::LogMessage("Load resources for scene: " + loadable->identifier());
    engine::Enumerator root;
    try {
        root = loadable->GetEnumerator();
    } catch (const std::exception& e) {
        Utils::LogException(e, SceneLoaderBase::logTag() + "Loadable");
    }
    if (!root) {
        co_yield engine::WaitForEndOfFrame();
        co_return;
    }
    // Nested routines run flattened, so the loadable's progress is seen at every step.
    std::vector<engine::Enumerator> stack;
    stack.reserve(5);
    stack.push_back(root);
    while (!stack.empty()) {
        engine::Enumerator top = stack.back();
        bool more = false;
        bool threw = false;
        try {
            more = top->MoveNext();
        } catch (const std::exception& e) {
            Utils::LogException(e, SceneLoaderBase::logTag() + "Loadable");
            threw = true;
        }
        if (threw || !more) {
            // A routine that ended or threw leaves the stack, and its parent is stepped next as if
            // the child had finished normally.
            stack.pop_back();
            continue;
        }
        st->UpdateLoadPercent(loadable->progress());
        engine::YieldInstruction y = top->Current();
        if (y.kind == engine::YieldKind::Nested && y.nested) {
            // The child is stepped in the same pass, without giving up a frame for the descent.
            stack.push_back(y.nested);
            continue;
        }
        co_yield y;
        st->HandleMessage(loadable->GetProgressBytesString());
    }
    // A loadable whose loading failed is finished anyway, so the screen is never left covered.
    if (!loadable->isDone()) {
        engine::Debug::LogWarning(SceneLoaderBase::logTag() + "Loadable " + loadable->identifier() +
                                  " ended without finishing; treated as done");
        // Marks it done so that the scan in LoadResources moves past it instead of choosing it
        // again.
        loadable->Dispose();
    }
    co_yield engine::WaitForEndOfFrame();
}

engine::Routine LoadResources() {
    auto st = std::make_shared<LoadResourcesState>();
    st->loading_message = CurrentLanguage() == Language::Russian
                              ? " Пожалуйста, подождите, скачивается обновление."
                              : " Please wait, the update is downloading.";
    SceneLoaderBase::LogMessage("Load resources for scene count: " +
                                std::to_string(SceneLoaderBase::Loadables().size()));
    // Each round scans from the front again, so loadables queued during a load are picked up and
    // the share per loadable is recomputed.
    while (true) {
        const auto& q = SceneLoaderBase::Loadables();
        LoadablePtr current;
        size_t pos = 0;
        for (auto& x : q) {
            if (!x->isDone()) {
                current = x;
                break;
            }
            ++pos;
        }
        if (!current) break;
        st->count = q.size();
        st->done_percent = static_cast<float>(pos) / static_cast<float>(q.size());
        co_yield engine::YieldInstruction(std::make_shared<engine::Routine>(HandleLoadable(current, st)));
    }
    // The last loadable may have ended while its byte message was still up.
    if (st->messageShown) ServiceMessage::Hide(0);
    SceneLoaderBase::state().loaddable_list.clear();
    SceneLoaderBase::LogMessage("Load resources for scene done!");
}

}  // namespace

// Returns null when nothing is unfinished, so the caller has no routine to run.
engine::Enumerator SceneLoaderBase::LoadResourcesAction() {
    if (!IsResourcesAreWaiting()) {
        LogMessage("Not found waiting respurces for target scene");
        return nullptr;
    }
    return std::make_shared<engine::Routine>(LoadResources());
}

}  // namespace framework
