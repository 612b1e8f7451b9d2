/* Makes a tree of test files for the benchmarks.
 *
 *   make_tree DIR FILES FOLDERS SIZE [same-name] [depth=N] [empty-folders=N]
 *
 * FILES files of SIZE bytes spread over FOLDERS folders (nested up to `depth` levels), with
 * modification times spread over three years so the date folders vary. With `same-name` every
 * file is called photo.jpg (one per folder) and all share one date. `empty-folders=N` makes N
 * further empty folders, nested up to `depth` levels. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

static const char program_name[] = "make_tree";
#include "tree_tools.h"

/* Folder i as a path of up to `depth` levels: d3/d3_7/d3_7_12 style, so folders share parents. */
static void folder_path(char* out, size_t size, const char* root, long i, int depth, const char* prefix) {
    int n = snprintf(out, size, "%s", root);
    long parts[16];
    int levels = depth < 1 ? 1 : (depth > 16 ? 16 : depth);
    long rest = i;
    for (int level = levels - 1; level >= 0; --level) {
        parts[level] = rest % 10;
        rest /= 10;
    }
    parts[0] += rest * 10;
    for (int level = 0; level < levels; ++level) {
        n += snprintf(out + n, size - (size_t)n, "/%s%ld", prefix, parts[level]);
        for (int k = 1; k <= level; ++k)
            n += snprintf(out + n, size - (size_t)n, "_%ld", parts[k - 1]);
    }
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: make_tree DIR FILES FOLDERS SIZE [same-name] [depth=N] [empty-folders=N]\n");
        return 2;
    }
    const char* root = argv[1];
    long files = atol(argv[2]);
    long folders = atol(argv[3]);
    long size = atol(argv[4]);
    int same_name = 0, depth = 1;
    long empty_folders = 0;
    for (int i = 5; i < argc; ++i) {
        if (strcmp(argv[i], "same-name") == 0)
            same_name = 1;
        else if (strncmp(argv[i], "depth=", 6) == 0)
            depth = atoi(argv[i] + 6);
        else if (strncmp(argv[i], "empty-folders=", 14) == 0)
            empty_folders = atol(argv[i] + 14);
    }
    if (folders < 1)
        folders = 1;
    make_dirs(root);

    char* content = malloc((size_t)(size > 0 ? size : 1));
    for (long i = 0; i < size; ++i)
        content[i] = (char)('a' + i % 26);

    const time_t base = 1609459200; /* 2021-01-01 */
    char folder[4096], path[4200];
    long last_folder = -1;
    for (long i = 0; i < files; ++i) {
        long f = i % folders;
        folder_path(folder, sizeof folder, root, f, depth, "d");
        if (f != last_folder && i < folders)
            make_dirs(folder);
        last_folder = f;
        if (same_name)
            snprintf(path, sizeof path, "%s/photo.jpg", folder);
        else
            snprintf(path, sizeof path, "%s/IMG_%07ld.jpg", folder, i);
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            die("open", path);
        for (long written = 0; written < size;) {
            ssize_t n = write(fd, content + written, (size_t)(size - written));
            if (n < 0)
                die("write", path);
            written += n;
        }
        time_t when = same_name ? base : base + (time_t)((i * 7919) % (3 * 365)) * 86400 + (i % 86400);
        struct timespec times[2] = {{when, 0}, {when, 0}};
        if (futimens(fd, times) != 0)
            die("futimens", path);
        close(fd);
    }
    for (long i = 0; i < empty_folders; ++i) {
        folder_path(folder, sizeof folder, root, i, depth, "e");
        make_dirs(folder);
    }
    free(content);
    return 0;
}
