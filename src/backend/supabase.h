#pragma once

#include "supabase_client.h"

#include <QString>
#include <QUrl>

// The one backend client of the application, shared by every screen.

// Sets up the shared client for the project at endpoint with its anonymous key. It is synchronous:
// on return the client is ready (no request is made until one is asked for). Needs the application
// object, which owns the client. Calling it again replaces the client; the old one is deleted at the
// next turn of the event loop and the answers it still owed are dropped.
void initializeSupabase(const QUrl& endpoint, const QString& anonKey);

// The ready shared client, or nullptr before initializeSupabase.
SupabaseClient* supabase();
