#pragma once
// What the device is: processors, memory, operating system (for developer read-outs; nothing
// here identifies the device).
#include <string>

namespace engine {

class SystemInfo {
public:
    static int processorCount();
    // MHz; 0 when the system does not say.
    static int processorFrequency();
    static std::string operatingSystem();
    // MB; 0 when unknown.
    static int systemMemorySize();
    static int graphicsMemorySize();
    static std::string engineVersion();
};

}  // namespace engine
