#include "supabase.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<SupabaseClient>& _sharedClient() {
    static QPointer<SupabaseClient> client;
    return client;
}

} // namespace

void initializeSupabase(const QUrl& endpoint, const QString& anonKey) {
    Q_ASSERT_X(QCoreApplication::instance() != nullptr, "initializeSupabase", "needs the application object");
    QPointer<SupabaseClient>& client = _sharedClient();
    if (client)
        client->deleteLater();
    // Owned by the application so that it goes before the network stack is torn down.
    client = new SupabaseClient(endpoint, anonKey, QCoreApplication::instance());
}

SupabaseClient* supabase() {
    return _sharedClient().data();
}
