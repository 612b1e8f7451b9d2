#include "supabase_client.h"
