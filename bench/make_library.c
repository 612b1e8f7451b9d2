/* Makes a photo library and a card to import into it, for the benchmark of skipping files already
 * anywhere in the library.
 *
 *   make_library LIBRARY CARD FILES CARD_FILES
 *
 * LIBRARY gets FILES files of 4 to 256 KiB (a quarter of them exactly 96 KiB, as a camera writing
 * fixed-size raw files makes them, the others spread evenly on a log scale), of random bytes:
 * four in five in year/month/day folders named IMG_n.JPG and modified at noon of their folder's
 * day, the others in hand-made album folders under other names. CARD gets CARD_FILES files in
 * DCIM folders: half are copies of library files picked at random (a copy of a date-folder file
 * keeps its name and time, so it also stands in its own date folder; a copy of an album file is
 * named DSC_n.JPG and dated any day), the other half new files of the same sizes. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char program_name[] = "make_library";
#include "tree_tools.h"

enum { commonSize = 96 * 1024, days = 1500, albums = 200, perCardFolder = 250 };

static uint64_t next(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static double unit(uint64_t* state) {
    return (double)(next(state) >> 11) / 9007199254740992.0;
}

static long sizeOf(uint64_t* state) {
    if (unit(state) < 0.25)
        return commonSize;
    return (long)(4096.0 * pow(64.0, unit(state)));
}

/* Noon, local time, of day `day` counted from 2015-01-01. */
static time_t noonOf(int day) {
    struct tm tm = {0};
    tm.tm_year = 115;
    tm.tm_mon = 0;
    tm.tm_mday = 1 + day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

/* The file at `path`: `size` bytes drawn from `seed`, modified at `when`. */
static void write_file(const char* path, long size, uint64_t seed, time_t when) {
    static uint64_t buffer[256 * 1024 / 8 + 1];
    uint64_t state = seed;
    for (long i = 0; i < (size + 7) / 8; ++i)
        buffer[i] = next(&state);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        die("open", path);
    if (write(fd, buffer, (size_t)size) != size)
        die("write", path);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    if (futimens(fd, times) != 0)
        die("futimens", path);
    close(fd);
}

struct LibraryFile {
    long size;
    uint64_t seed;
    int day; /* -1 in an album */
    int album;
};

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: make_library LIBRARY CARD FILES CARD_FILES\n");
        return 2;
    }
    const char* library = argv[1];
    const char* card = argv[2];
    const long files = atol(argv[3]);
    const long cardFiles = atol(argv[4]);
    struct LibraryFile* made = calloc((size_t)files, sizeof *made);
    uint64_t state = 42;
    char folder[4096];
    char path[4200];
    for (long i = 0; i < files; ++i) {
        struct LibraryFile* file = &made[i];
        file->size = sizeOf(&state);
        file->seed = next(&state);
        if (unit(&state) < 0.8) {
            file->day = (int)(next(&state) % days);
            const time_t when = noonOf(file->day);
            struct tm tm;
            localtime_r(&when, &tm);
            snprintf(folder, sizeof folder, "%s/%04d/%02d/%02d", library, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            make_dirs(folder);
            snprintf(path, sizeof path, "%s/IMG_%06ld.JPG", folder, i);
            write_file(path, file->size, file->seed, when);
        } else {
            file->day = -1;
            file->album = (int)(next(&state) % albums);
            snprintf(folder, sizeof folder, "%s/Albums/Trip %03d", library, file->album);
            make_dirs(folder);
            snprintf(path, sizeof path, "%s/photo %06ld.jpg", folder, i);
            write_file(path, file->size, file->seed, noonOf((int)(next(&state) % days)));
        }
    }
    for (long i = 0; i < cardFiles; ++i) {
        snprintf(folder, sizeof folder, "%s/DCIM/%03ldCAMRA", card, 100 + i / perCardFolder);
        make_dirs(folder);
        if (i % 2 == 0) {
            const long picked = (long)(next(&state) % (uint64_t)files);
            const struct LibraryFile* file = &made[picked];
            if (file->day >= 0) {
                snprintf(path, sizeof path, "%s/IMG_%06ld.JPG", folder, picked);
                write_file(path, file->size, file->seed, noonOf(file->day));
            } else {
                snprintf(path, sizeof path, "%s/DSC_%06ld.JPG", folder, picked);
                write_file(path, file->size, file->seed, noonOf((int)(next(&state) % days)));
            }
        } else {
            snprintf(path, sizeof path, "%s/NEW_%06ld.JPG", folder, i);
            write_file(path, sizeOf(&state), next(&state), noonOf((int)(next(&state) % days)));
        }
    }
    free(made);
    return 0;
}
