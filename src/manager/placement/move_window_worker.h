#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

class MoveWindow;

// The one thread of a run that writes out and reads back its full windows of moves while the run
// copies the next one. It is handed one window at a time: the run waits for the window before
// handing the next, so the hand-off holds at most one. Started with the first window; a run that
// holds none never starts it.
class MoveWindowWorker final {
public:
    MoveWindowWorker() = default;
    // A window handed is finished first: each of its files ends moved or kept. The stop that the
    // thread is then given only ends its wait for the next window.
    ~MoveWindowWorker() = default;
    Q_DISABLE_COPY_MOVE(MoveWindowWorker)

    // Has `window` written out and read back on the worker's thread. The window handed before must
    // have been waited for; `window` must not be touched until wait returns.
    void start(MoveWindow& window);
    // Waits until the window handed last, if any, is written out and read back.
    void wait();

private:
    void work(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    MoveWindow* m_handed = nullptr; // handed and not yet finished
    // Last: its thread uses the members above, and stops and is joined before they go.
    std::jthread m_thread;
};
