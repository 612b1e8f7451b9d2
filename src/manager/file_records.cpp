#include "file_records.h"
