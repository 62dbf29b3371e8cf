/* Preloaded (LD_PRELOAD) into a process that imports one binary STL file, to change the file
 * between the importer's opening, which reads its first 84 bytes, and its binary reader, which
 * reads them again as one header record of 84 bytes: just before that second read, the facet
 * count of the file STLIO_CHANGE_FILE becomes STLIO_CHANGE_COUNT. Once a process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void changeOnce(size_t size, size_t count) {
    static int done;
    const char* path = getenv("STLIO_CHANGE_FILE");
    if (done || !path || size != 84 || count != 1)
        return;
    done = 1;
    const uint32_t value = (uint32_t)strtoul(getenv("STLIO_CHANGE_COUNT"), NULL, 10);
    const unsigned char bytes[4] = {value, value >> 8, value >> 16, value >> 24};
    const int fd = open(path, O_WRONLY);
    if (fd < 0 || pwrite(fd, bytes, 4, 80) != 4)
        abort();
    close(fd);
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    static size_t (*next)(void*, size_t, size_t, FILE*);
    if (!next)
        next = (size_t(*)(void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fread");
    changeOnce(size, count);
    return next(data, size, count, stream);
}

/* The call a build with _FORTIFY_SOURCE makes in place of fread. */
size_t __fread_chk(void* data, size_t room, size_t size, size_t count, FILE* stream) {
    static size_t (*next)(void*, size_t, size_t, size_t, FILE*);
    if (!next)
        next = (size_t(*)(void*, size_t, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "__fread_chk");
    changeOnce(size, count);
    return next(data, room, size, count, stream);
}
