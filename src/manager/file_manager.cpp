#include "file_manager.h"
