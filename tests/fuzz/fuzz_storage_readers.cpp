// libFuzzer target: any bytes, read by the storage file's quick reader and by the thorough one. A finding is
// a file on which they disagree (or one that crashes either of them).
#include "StorageReadersAgree.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QString> differs = StorageReadersAgree::disagreement(bytes)) {
        std::fprintf(stderr, "readers disagree: %s\n", qPrintable(*differs));
        std::abort();
    }
    return 0;
}
