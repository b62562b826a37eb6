#pragma once
// The program's date format number (1..8): the date window sets it, the reading thread reads it
// for every chunk that holds "%Date%".

#include <atomic>

namespace velmora {

class DateFormatHolder {
public:
    virtual ~DateFormatHolder() = default;
    virtual int dateFormat() const = 0;
    virtual void setDateFormat(int number) = 0;
};

// A holder that may be read from any thread while the user-interface thread writes it.
class AtomicDateFormat final : public DateFormatHolder {
public:
    explicit AtomicDateFormat(int number = 1) : m_number(number) {}
    int dateFormat() const override { return m_number.load(std::memory_order_relaxed); }
    void setDateFormat(int number) override { m_number.store(number, std::memory_order_relaxed); }

private:
    std::atomic<int> m_number;
};

} // namespace velmora
