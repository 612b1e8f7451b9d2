#pragma once

// Client of the hosted backend.
class SupabaseClient {
public:
    SupabaseClient() = default;
};
