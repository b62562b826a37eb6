#pragma once
// The power-control service: asks the system to power the computer off. Only a shutdown task
// uses it. The real one asks the login manager; tests use a fake that only records.

#include <QString>

#include <functional>

namespace velmora {

struct PowerOffResult {
    bool accepted = false;
    QString reason; // why the system refused, as it said it
};

class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Requests the power-off, letting the system ask the user for the right to it. done runs
    // once, later, on the calling thread, with the system's answer.
    virtual void powerOff(std::function<void(const PowerOffResult &)> done) = 0;
};

} // namespace velmora
