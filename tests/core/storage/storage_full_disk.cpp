// Saves onto a file system that the caller made small and private (tst_storagefulldisk mounts it), with
// less room left at each step, and prints what each save answered, one line each: "<case>\t<answer>".
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

QList<CommandItem> treeOfSize(qsizetype bytes) {
    QList<CommandItem> tree;
    while (StorageFormat::encode(tree).size() < bytes) {
        CommandItem item;
        item.name = QStringLiteral("Command %1").arg(tree.size());
        item.command = QStringLiteral("echo %1 && ls -la /srv/projects/%1").arg(tree.size()).repeated(8);
        tree.append(item);
    }
    return tree;
}

template <typename Answer>
void print(const QString &what, const std::expected<Answer, StorageError> &answer) {
    std::printf("%s\t%s\n", qPrintable(what), answer ? "ok" : qPrintable(answer.error().description));
    std::fflush(stdout);
}

// A file that takes all the room there is, then gives back `room` bytes of it.
class Filler {
public:
    explicit Filler(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
        const QByteArray block(4096, 'f');
        while (::write(m_descriptor, block.constData(), std::size_t(block.size())) > 0)
            m_size += block.size();
    }
    ~Filler() { ::close(m_descriptor); }
    void leaveRoom(qint64 room) { (void)::ftruncate(m_descriptor, m_size - room); }

private:
    int m_descriptor;
    qint64 m_size = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString file = folder + QStringLiteral("/commands.json");
    const QList<CommandItem> tree = treeOfSize(300 * 1024);
    const QList<CommandItem> small = treeOfSize(100);

    // A file the store could not read, to be backed up while the disk is full.
    const QByteArray unreadable = QByteArray("[{ not json ") + QByteArray(60 * 1024, ' ');
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(unreadable) != unreadable.size())
            return 3;
    }
    Filler filler(folder + QStringLiteral("/filler"));
    const StorageService service(file);
    for (const qint64 room : {0, 100, 4096, 6000, 10000, 20000, 40000, 70000, 100000, 150000, 250000}) {
        filler.leaveRoom(room);
        print(QStringLiteral("save of 300 KB with %1 bytes free").arg(room),
              StorageService::write(tree, file));
        if (room < 4096)
            print(QStringLiteral("save of one command with %1 bytes free").arg(room),
                  StorageService::write(small, file));
        if (room < 60 * 1024) {
            const auto backup = service.backupUnreadableFile(QDateTime::currentDateTime());
            print(QStringLiteral("backup of 60 KB with %1 bytes free").arg(room),
                  backup ? std::expected<void, StorageError>{} : std::unexpected(backup.error()));
        }
    }
    return 0;
}
