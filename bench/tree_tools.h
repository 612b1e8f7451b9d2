/* What the benchmarks' tree makers share: ending on a failed call, and making a folder with its
 * parents. Each program defines `program_name` before including this. */
#pragma once

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static void die(const char* what, const char* path) {
    fprintf(stderr, "%s: %s %s: %s\n", program_name, what, path, strerror(errno));
    exit(1);
}

static void make_dirs(const char* path) {
    char buffer[4096];
    snprintf(buffer, sizeof buffer, "%s", path);
    for (char* p = buffer + 1; *p; ++p) {
        if (*p == '/') {
            *p = 0;
            if (mkdir(buffer, 0755) != 0 && errno != EEXIST)
                die("mkdir", buffer);
            *p = '/';
        }
    }
    if (mkdir(buffer, 0755) != 0 && errno != EEXIST)
        die("mkdir", buffer);
}
