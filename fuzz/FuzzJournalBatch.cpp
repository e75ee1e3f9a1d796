// Feeds arbitrary bytes to the reader of a journal's batch file, as recovery and undo read one
// after a crash, a full disk or a damaged disk: it may not crash, hang or leak, and what it
// calls sound must read back the same on its own, since the journal cuts a damaged file there.
#include "Journal.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

namespace {

bool SameItems(const TJournalBatch& a, const TJournalBatch& b)
{
    if (a.Items.size() != b.Items.size())
        return false;
    for (size_t i = 0; i < a.Items.size(); ++i) {
        const TJournalItem& x = a.Items[i];
        const TJournalItem& y = b.Items[i];
        if (x.OldPath != y.OldPath || x.NewPath != y.NewPath || x.Moves.size() != y.Moves.size()
            || x.Where() != y.Where())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TJournalBatch batch = ReadJournalBatch(bytes);
    if (batch.SoundBytes < 0 || batch.SoundBytes > bytes.size())
        std::abort();
    // A file read without damage was read to its end.
    if (batch.Damage.isEmpty() && batch.SoundBytes != bytes.size())
        std::abort();
    if (batch.MovedCount() > static_cast<int>(batch.Items.size()))
        std::abort();
    // The sound part, cut off on its own, is the same batch without damage.
    if (batch.SoundBytes > 0) {
        const TJournalBatch sound = ReadJournalBatch(bytes.left(batch.SoundBytes));
        if (!sound.Damage.isEmpty() || sound.SoundBytes != batch.SoundBytes || !SameItems(sound, batch)
            || sound.Id != batch.Id || sound.Ready != batch.Ready || sound.Ended != batch.Ended
            || sound.Kind != batch.Kind || sound.Reverses != batch.Reverses)
            std::abort();
    }
    return 0;
}
