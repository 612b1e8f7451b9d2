#pragma once

#include "permission_service.h"

#include <QList>
#include <QTimer>

// Plays the Android permission flow for tests: the status answers and request answers come from
// queues (the last one repeats), and every call is counted.
class ScriptedPermissionService final : public PermissionService {
public:
    void setStatuses(QList<PermissionStatus> statuses) { m_statuses = std::move(statuses); }
    void setRequestAnswers(QList<std::optional<PermissionStatus>> answers) { m_requests = std::move(answers); }

    int statusCalls() const { return m_statusCalls; }
    int requestCalls() const { return m_requestCalls; }
    int settingsCalls() const { return m_settingsCalls; }

    void storageStatus(QObject* context, StatusAnswer answer) override {
        ++m_statusCalls;
        const PermissionStatus status = next(m_statuses, PermissionStatus::Denied);
        QTimer::singleShot(0, context, [answer = std::move(answer), status] { answer(status); });
    }
    void requestStorage(QObject* context, RequestAnswer answer) override {
        ++m_requestCalls;
        const std::optional<PermissionStatus> status = next(m_requests, std::optional<PermissionStatus>{});
        QTimer::singleShot(0, context, [answer = std::move(answer), status] { answer(status); });
    }
    void openAppSettings(QObject* context, Done done) override {
        ++m_settingsCalls;
        QTimer::singleShot(0, context, std::move(done));
    }

private:
    template <typename T> static T next(QList<T>& queue, T fallback) {
        if (queue.isEmpty())
            return fallback;
        return queue.size() == 1 ? queue.first() : queue.takeFirst();
    }

    QList<PermissionStatus> m_statuses;
    QList<std::optional<PermissionStatus>> m_requests;
    int m_statusCalls = 0;
    int m_requestCalls = 0;
    int m_settingsCalls = 0;
};
