#pragma once

#include <atomic>
#include <stop_token>

// What asks work in progress to give up at its next step (a copy between two blocks): the run's stop,
// a flag that a signal handler may set, and the stop token of the thread doing the work. Either one
// stops it; both may be absent.
class StopRequest final {
public:
    StopRequest() = default;
    explicit StopRequest(const std::atomic_bool* flag, std::stop_token token = {})
        : m_flag(flag)
        , m_token(std::move(token)) {}

    bool requested() const noexcept {
        return (m_flag && m_flag->load(std::memory_order_relaxed)) || m_token.stop_requested();
    }
    // Whether anything can ever ask for a stop.
    bool possible() const noexcept { return m_flag || m_token.stop_possible(); }

private:
    const std::atomic_bool* m_flag = nullptr;
    std::stop_token m_token;
};
