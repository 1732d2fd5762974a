/*
 * Lays out a set of named streams as a compound file in memory. build() works in two passes: it
 * first counts the sectors each part needs and so fixes every position, then fills a zeroed buffer
 * at those positions. After the header come the allocation table, the sectors listing its
 * overflow, the directory, the mini allocation table, the mini stream and the large streams. The
 * second pass relies on the counts of the first, so a change in the size of one part must be made
 * in both.
 */
#include "platform/report/CompoundFile.h"

#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;
constexpr int kEntriesPerSector = kSector / 128;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Rounds up: 513 bytes need two sectors of 512, and 0 bytes need none.
int sectorsFor(qint64 bytes, int size)
{
    return int((bytes + size - 1) / size);
}

// Writes in place without growing the buffer, so `at` plus the value's size must lie within it.
// The byte order in the file is little-endian whatever the machine's.
void put16(QByteArray& out, int at, quint16 value)
{
    qToLittleEndian(value, out.data() + at);
}

void put32(QByteArray& out, int at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

// Directory order: shorter names first, then by their upper-case letters.
bool entryLess(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// Marks a chain of `count` sectors starting at `first` in `table`.
void chain(QList<quint32>& table, int first, int count)
{
    // With first 3 and count 3, entry 3 holds 4, entry 4 holds 5 and entry 5 ends the chain. A
    // count of 0 writes nothing, so parts that are absent can be passed as well.
    for (int i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? quint32(first + i + 1) : kEndOfChain;
}

}  // namespace

void CompoundFileWriter::addStream(const QString& name, const QByteArray& data)
{
    // 31 characters and a terminator, at two bytes each, just fill the 64-byte name field of a
    // directory entry.
    m_streams.append({name.left(31), data});
}

QByteArray CompoundFileWriter::build() const
{
    // Where each stream goes: the mini stream (small ones) or sectors of its own.
    const int count = int(m_streams.size());
    // Stays -1 for empty streams as well as for large ones; later loops skip the empty ones first,
    // so there -1 means sectors of its own.
    QList<int> miniStart(count, -1);
    int miniSectors = 0;
    int regularSectors = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype size = m_streams[i].data.size();
        if (size == 0)
            continue;
        if (size < kMiniCutoff) {
            miniStart[i] = miniSectors;
            miniSectors += sectorsFor(size, kMiniSector);
        } else {
            regularSectors += sectorsFor(size, kSector);
        }
    }
    const int miniStreamSectors = sectorsFor(qint64(miniSectors) * kMiniSector, kSector);
    const int miniFatSectors = sectorsFor(qint64(miniSectors) * 4, kSector);
    // One entry more than there are streams, for the root.
    const int directorySectors = sectorsFor(count + 1, kEntriesPerSector);
    const int contentSectors = directorySectors + miniFatSectors + miniStreamSectors + regularSectors;

    // The allocation table covers itself and the sectors that list it.
    int fatSectors = 1;
    int difatSectors = 0;
    // The table's size depends on itself, so it grows until it fits. With 200 content sectors, one
    // table sector gives 201 entries or 804 bytes, which need two; 202 entries still fit in two,
    // and the loop stops.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? sectorsFor(fatSectors - kHeaderDifat, kIdsPerSector - 1) : 0;
        const int needed = sectorsFor(qint64(contentSectors + fatSectors + difatSectors) * 4, kSector);
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    // From here on sector numbers are running sums of the counts. The allocation table starts at
    // sector 0, so its n-th sector is also sector number n.
    const int difatFirst = fatSectors;
    const int directoryFirst = difatFirst + difatSectors;
    const int miniFatFirst = directoryFirst + directorySectors;
    const int miniStreamFirst = miniFatFirst + miniFatSectors;
    int nextRegular = miniStreamFirst + miniStreamSectors;
    const int totalSectors = nextRegular + regularSectors;

    QList<quint32> fat(fatSectors * kIdsPerSector, kFree);
    for (int s = 0; s < fatSectors; ++s)
        fat[s] = kFatSect;
    for (int s = 0; s < difatSectors; ++s)
        fat[difatFirst + s] = kDifSect;
    chain(fat, directoryFirst, directorySectors);
    chain(fat, miniFatFirst, miniFatSectors);
    chain(fat, miniStreamFirst, miniStreamSectors);
    QList<quint32> miniFat(miniFatSectors * kIdsPerSector, kFree);
    // Empty streams keep this end-of-chain mark as their start and occupy no sector.
    QList<quint32> start(count, kEndOfChain);
    for (int i = 0; i < count; ++i) {
        const qsizetype size = m_streams[i].data.size();
        if (size == 0)
            continue;
        if (miniStart[i] >= 0) {
            // Counts mini sectors within the mini stream, not sectors of the file; the stream's
            // size tells a reader which of the two applies.
            start[i] = quint32(miniStart[i]);
            chain(miniFat, miniStart[i], sectorsFor(size, kMiniSector));
        } else {
            start[i] = quint32(nextRegular);
            chain(fat, nextRegular, sectorsFor(size, kSector));
            nextRegular += sectorsFor(size, kSector);
        }
    }

    // The zero fill also supplies the padding after short data, the name terminators and the
    // header fields not set below.
    QByteArray file(kSector * (1 + totalSectors), '\0');
    // The header takes the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    auto sectorAt = [](int sector) { return kSector * (1 + sector); };

    // Header.
    static const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    put16(file, 0x18, 0x003E);
    put16(file, 0x1A, 0x0003);
    put16(file, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 for 512 here and 6 for 64 on the next line. They
    // must agree with kSector and kMiniSector.
    put16(file, 0x1E, 9);
    put16(file, 0x20, 6);
    put32(file, 0x2C, quint32(fatSectors));
    put32(file, 0x30, quint32(directoryFirst));
    put32(file, 0x38, kMiniCutoff);
    put32(file, 0x3C, miniFatSectors > 0 ? quint32(miniFatFirst) : kEndOfChain);
    put32(file, 0x40, quint32(miniFatSectors));
    put32(file, 0x44, difatSectors > 0 ? quint32(difatFirst) : kEndOfChain);
    put32(file, 0x48, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(file, 0x4C + 4 * i, i < fatSectors ? quint32(i) : kFree);

    // The rest of the allocation table's sectors, 127 to a sector and a link to the next.
    for (int d = 0; d < difatSectors; ++d) {
        const int at = sectorAt(difatFirst + d);
        for (int k = 0; k < kIdsPerSector - 1; ++k) {
            // The header lists table sectors 0 to 108, so the first list sector goes on at 109 and
            // the second at 109 + 127 = 236.
            const int fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + k;
            put32(file, at + 4 * k, fatIndex < fatSectors ? quint32(fatIndex) : kFree);
        }
        put32(file, at + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? quint32(difatFirst + d + 1) : kEndOfChain);
    }
    // One run suffices because the table's sectors lie next to each other from sector 0.
    for (int i = 0; i < fat.size(); ++i)
        put32(file, sectorAt(0) + 4 * i, fat[i]);
    for (int i = 0; i < miniFat.size(); ++i)
        put32(file, sectorAt(miniFatFirst) + 4 * i, miniFat[i]);

    // Stream contents.
    for (int i = 0; i < count; ++i) {
        const QByteArray& data = m_streams[i].data;
        if (data.isEmpty())
            continue;
        const int at = miniStart[i] >= 0 ? sectorAt(miniStreamFirst) + miniStart[i] * kMiniSector
                                         : sectorAt(int(start[i]));
        std::copy(data.cbegin(), data.cend(), file.begin() + at);
    }

    // Directory: the root, then the streams as a search tree hung from it (all black, balanced).
    QList<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return entryLess(m_streams[a].name, m_streams[b].name); });
    // Indexed by directory entry: 0 is the root and stream i is entry i + 1. The root's own two
    // links stay unset, as it has no siblings.
    QList<quint32> left(count + 1, kNoStream);
    QList<quint32> right(count + 1, kNoStream);
    std::function<quint32(int, int)> subtree = [&](int from, int to) -> quint32 {
        if (from >= to)
            return kNoStream;
        // The middle of the sorted range becomes the parent, which keeps the tree balanced. With
        // five streams, position 2 is on top, with positions 1 and 4 below it.
        const int middle = (from + to) / 2;
        const int id = order[middle] + 1;
        left[id] = subtree(from, middle);
        right[id] = subtree(middle + 1, to);
        return quint32(id);
    };
    const quint32 rootChild = subtree(0, count);
    const int directory = sectorAt(directoryFirst);
    for (int id = 0; id < directorySectors * kEntriesPerSector; ++id) {
        const int at = directory + 128 * id;
        // Set for unused slots too, since a link left at zero would point to entry 0. Five streams
        // fill six of the eight slots in two sectors; the last two get only these links.
        put32(file, at + 68, kNoStream);
        put32(file, at + 72, kNoStream);
        put32(file, at + 76, kNoStream);
        if (id > count)
            continue;
        const QString name = id == 0 ? QStringLiteral("Root Entry") : m_streams[id - 1].name;
        for (int c = 0; c < name.size(); ++c)
            put16(file, at + 2 * c, name[c].unicode());
        // Length in bytes with the terminator: "Root Entry" has 10 characters and gives 22.
        put16(file, at + 64, quint16(2 * (name.size() + 1)));
        file[at + 66] = char(id == 0 ? 5 : 2);
        file[at + 67] = 1;  // black
        put32(file, at + 68, left[id]);
        put32(file, at + 72, right[id]);
        if (id == 0) {
            put32(file, at + 76, rootChild);
            // The root entry holds the place and size of the mini stream, through which the small
            // streams are found.
            put32(file, at + 116, miniStreamSectors > 0 ? quint32(miniStreamFirst) : kEndOfChain);
            put32(file, at + 120, quint32(miniSectors * kMiniSector));
        } else {
            put32(file, at + 116, start[id - 1]);
            put32(file, at + 120, quint32(m_streams[id - 1].data.size()));
        }
    }
    return file;
}
