#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

// How far a ReadAhead may run before the one taking its items, and how often the two wake each other.
struct ReadAheadBounds {
    // At most this many items made and not yet taken...
    std::size_t items = 1;
    // ...and at most this much of their weight (as ReadAhead's `weigh` gives it). An item heavier than
    // the whole bound is still made, alone.
    std::size_t weight = std::numeric_limits<std::size_t>::max();
    // Wake-ups come once per this many items rather than once per item, as every wait and wake-up costs
    // two system calls: once full, the making thread goes on when there is room for this many; a taker
    // that has caught up waits until this many are ready (or the making thread is full, or done). At
    // least 1 and at most `items`, or a taker could wait for more than may ever be made.
    std::size_t batch = 1;
};

// Makes the items of a stream on a thread of its own, in index order, a bounded distance ahead of the
// one that takes them: the folders of a walk, the copies of a run, the capture dates of its files. The
// making thread is a std::jthread: its stop token ends its waits and reaches `make`, which gives up
// between two steps of its work. Each item has one owner at a time: the making thread, the queue, then
// the taker; items never taken are destroyed with the read-ahead.
template <typename Item> class ReadAhead final {
public:
    // Makes the item of `index`; nullopt ends the stream there. Indexes come in increasing order, and
    // those the taker has passed already are not made. Runs on the making thread.
    using Make = std::function<std::optional<Item>(qsizetype index, const std::stop_token& stop)>;
    // An item's share of ReadAheadBounds::weight.
    using Weigh = std::function<std::size_t(const Item&)>;

    ReadAhead(Make make, ReadAheadBounds bounds, Weigh weigh = {})
        : m_make(std::move(make))
        , m_weigh(std::move(weigh))
        , m_bounds(bounds) {
        // The taker's wait for a batch ends only because the making thread can get that far.
        Q_ASSERT(m_bounds.batch >= 1 && m_bounds.batch <= m_bounds.items);
        m_thread = std::jthread([this](std::stop_token stop) { makeAll(stop); });
    }
    // Stops the making thread where it waits or, through its token, inside `make`, and joins it.
    ~ReadAhead() = default;
    Q_DISABLE_COPY_MOVE(ReadAhead)

    // The item of `index`, waiting for the making thread when it has not got there yet. Indexes come
    // in increasing order; the items of those skipped are dropped, or never made. nullopt: the stream
    // ended before `index`.
    std::optional<Item> take(qsizetype index) {
        std::deque<Made> dropped; // destroyed outside the lock: an item may hold a file
        std::optional<Item> taken;
        {
            std::unique_lock lock(m_mutex);
            m_wanted = index;
            while (!m_ready.empty() && m_ready.front().index < index)
                dropped.push_back(popFront());
            if (m_ready.empty() && !m_done) {
                wakeMakerIfRoom();
                m_takerWaits = true;
                m_itemsMade.wait(lock, [this] { return takerMayGoOn(); });
                m_takerWaits = false;
                while (!m_ready.empty() && m_ready.front().index < index)
                    dropped.push_back(popFront());
            }
            if (!m_ready.empty() && m_ready.front().index == index)
                taken.emplace(std::move(popFront().item));
            m_wanted = index + 1;
            wakeMakerIfRoom();
        }
        return taken;
    }

private:
    struct Made {
        qsizetype index = 0;
        Item item;
    };

    // All of these with the lock held.
    bool full() const { return m_ready.size() >= m_bounds.items || m_weight >= m_bounds.weight; }
    bool roomForBatch() const {
        return m_ready.size() + m_bounds.batch <= m_bounds.items && m_weight < m_bounds.weight;
    }
    bool takerMayGoOn() const {
        return m_done ||
               (!m_ready.empty() && (m_ready.back().index >= m_wanted + qsizetype(m_bounds.batch) - 1 || full()));
    }
    void wakeMakerIfRoom() {
        if (m_makerWaits && roomForBatch())
            m_roomMade.notify_one();
    }
    Made popFront() {
        Made made = std::move(m_ready.front());
        m_ready.pop_front();
        if (m_weigh)
            m_weight -= m_weigh(made.item);
        return made;
    }

    void makeAll(const std::stop_token& stop) {
        for (qsizetype index = 0;; ++index) {
            {
                std::unique_lock lock(m_mutex);
                if (full()) {
                    m_makerWaits = true;
                    m_roomMade.wait(lock, stop, [this] { return roomForBatch(); });
                    m_makerWaits = false;
                }
                if (stop.stop_requested())
                    break;
                index = std::max(index, m_wanted);
            }
            std::optional<Item> item = m_make(index, stop);
            const std::lock_guard lock(m_mutex);
            if (!item)
                break;
            if (index >= m_wanted) {
                if (m_weigh)
                    m_weight += m_weigh(*item);
                m_ready.push_back(Made{index, std::move(*item)});
            } else {
                continue; // passed meanwhile; dropped outside the lock, with `item`
            }
            if (m_takerWaits && takerMayGoOn())
                m_itemsMade.notify_one();
        }
        const std::lock_guard lock(m_mutex);
        m_done = true;
        m_itemsMade.notify_one();
    }

    const Make m_make;
    const Weigh m_weigh;
    const ReadAheadBounds m_bounds;

    std::mutex m_mutex;
    std::condition_variable_any m_roomMade; // the making thread's wait; it also ends at the thread's stop
    std::condition_variable m_itemsMade;    // the taker's
    std::deque<Made> m_ready;               // made and not yet taken, in index order
    std::size_t m_weight = 0;               // of m_ready
    qsizetype m_wanted = 0;                 // the lowest index the taker may still take
    bool m_done = false;                    // the making thread has made its last item
    bool m_makerWaits = false;
    bool m_takerWaits = false;
    std::jthread m_thread; // last: it stops and is joined first, while everything above is still there
};
