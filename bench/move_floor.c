/* The floor for a move run: walks ORIGIN, makes each year/month/day folder under DEST once and
 * renames each file into it by the earlier of its modification and status-change time. No
 * collision handling, no progress, no records: the least work that can place the files.
 *
 *   move_floor ORIGIN DEST */
#define _GNU_SOURCE
#include <errno.h>
#include <ftw.h>
#include <search.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static const char* dest;
static void* made_folders;

static int compare(const void* a, const void* b) {
    return strcmp(a, b);
}

static void ensure_folder(const char* path) {
    if (tfind(path, &made_folders, compare))
        return;
    if (mkdir(path, 0755) != 0 && errno != EEXIST) {
        perror(path);
        exit(1);
    }
    tsearch(strdup(path), &made_folders, compare);
}

static int place(const char* path, const struct stat* st, int type, struct FTW* ftw) {
    (void)ftw;
    if (type != FTW_F)
        return 0;
    time_t when = st->st_ctime < st->st_mtime ? st->st_ctime : st->st_mtime;
    struct tm tm;
    localtime_r(&when, &tm);
    char folder[4096], target[8192];
    snprintf(folder, sizeof folder, "%s/%d", dest, tm.tm_year + 1900);
    ensure_folder(folder);
    snprintf(folder, sizeof folder, "%s/%d/%02d", dest, tm.tm_year + 1900, tm.tm_mon + 1);
    ensure_folder(folder);
    snprintf(folder, sizeof folder, "%s/%d/%02d/%02d", dest, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    ensure_folder(folder);
    const char* name = strrchr(path, '/');
    snprintf(target, sizeof target, "%s%s", folder, name);
    if (rename(path, target) != 0)
        perror(path);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: move_floor ORIGIN DEST\n");
        return 2;
    }
    dest = argv[2];
    return nftw(argv[1], place, 64, FTW_PHYS) == 0 ? 0 : 1;
}
