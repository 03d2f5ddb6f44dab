#include "frame/platform/Platform.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

PACKFILE* openMemoryPackfile(const unsigned char* bytes, unsigned long size)
{
    int fd = memfd_create("draxelon-packfile", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    unsigned long written = 0;
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<unsigned long>(n);
    }
    // Allegro's packfile takes the file's length from its end, then reads it
    // from its start; it closes the descriptor when it is closed.
    PACKFILE* file = nullptr;
    if (written == size && lseek(fd, 0, SEEK_SET) == 0)
        file = _pack_fdopen(fd, F_READ);
    if (!file)
        close(fd);
    return file;
}
