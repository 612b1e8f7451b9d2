/*
 * One pointer under a mutex carries the hand-off: start sets it, the worker thread processes the
 * window and clears it, and wait returns once it is null.
 */
#include "placement/move_window_worker.h"

#include "placement/move_window.h"

void MoveWindowWorker::start(MoveWindow& window) {
    {
        const std::lock_guard lock(m_mutex);
        Q_ASSERT(!m_handed);
        m_handed = &window;
    }
    m_changed.notify_all();
    // The notification above may precede the thread; nothing is lost, as work tests m_handed
    // before it sleeps.
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { work(std::move(stop)); });
}

void MoveWindowWorker::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_handed; });
}

void MoveWindowWorker::work(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A window handed is read back even once the stop has come: its moves wait for it.
        if (!m_changed.wait(lock, stop, [this] { return m_handed != nullptr; }))
            return;
        MoveWindow* const window = m_handed;
        lock.unlock();
        window->writeOutAndReadBack();
        lock.lock();
        // Cleared only now and under the lock, so whoever wait releases sees all the worker wrote
        // into the window.
        m_handed = nullptr;
        m_changed.notify_all();
    }
}
