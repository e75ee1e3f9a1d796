#include "Journal.h"

#include "AppendFile.h"
#include "FieldBytes.h"
#include "FolderMoves.h"
#include "FreeTarget.h"
#include "PathPieces.h"
#include "RegularFile.h"
#include "SystemPath.h"
#include "TabFields.h"
#include "TemporaryName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

namespace {

const QByteArray FirstLine = "tarvolin-journal\t1\n";
const QString FileSuffix = QStringLiteral(".journal");

const char* KindName(TJournalKind kind)
{
    switch (kind) {
    case TJournalKind::Undo:
        return "undo";
    case TJournalKind::Redo:
        return "redo";
    case TJournalKind::Rename:
        break;
    }
    return "rename";
}

std::optional<TJournalKind> KindFromName(const QString& name)
{
    for (TJournalKind kind : {TJournalKind::Rename, TJournalKind::Undo, TJournalKind::Redo}) {
        if (name == QLatin1String(KindName(kind)))
            return kind;
    }
    return std::nullopt;
}

// A path as a field of a line: escaped, then the bytes the system names it with.
QByteArray PathField(const QString& path)
{
    return SystemPath::ToNative(TabFields::Escape(path));
}

// The decimal digits of number appended to line, without a text of their own in between.
// Lines are built in a std::string: its appends copy in place, where QByteArray's take a longer way.
template<typename TNumber> void AppendNumber(std::string& line, TNumber number)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    line.append(digits, size_t(end.ptr - digits));
}

void AppendBytes(std::string& line, const QByteArray& bytes)
{
    line.append(bytes.constData(), size_t(bytes.size()));
}

// The bytes of line, without a copy: valid while line is not changed.
QByteArray BytesOf(const std::string& line)
{
    return QByteArray::fromRawData(line.data(), qsizetype(line.size()));
}

// PathField appended to line. A path with nothing to escape, as nearly every one is, goes in as
// its own bytes without a field of its own in between: a batch writes thousands. native: the
// path's bytes when the caller made them already.
void AppendPathField(std::string& line, const QString& path, const QByteArray& native = {})
{
    if (!native.isEmpty() && FieldBytes::ArePlain(native)) {
        AppendBytes(line, native);
        return;
    }
    const bool plain = std::all_of(path.cbegin(), path.cend(), [](QChar c) {
        return c.unicode() < 0x80 && c != u'\\' && c != u'\t' && c != u'\r' && c != u'\n';
    });
    if (!plain) {
        AppendBytes(line, PathField(path));
        return;
    }
    const size_t start = line.size();
    line.resize(start + size_t(path.size()));
    std::transform(path.cbegin(), path.cend(), line.begin() + static_cast<std::ptrdiff_t>(start),
                   [](QChar c) { return char(c.unicode()); });
}

// The bytes of a short move line ("D", the item's index) for each of count items.
qint64 ShortMoveLinesBytes(size_t count)
{
    qint64 bytes = 0;
    // The indexes of one digit, then those of two...
    for (size_t from = 0, below = 10, digits = 1; from < count; from = below, below *= 10, ++digits)
        bytes += qint64(std::min(count, below) - from) * qint64(3 + digits);
    return bytes;
}

// Why a batch whose record takes bytes is not recorded.
QString TooLargeReason(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    return QStringLiteral("the batch's record would take %1 MiB, more than the %2 MiB a batch may write; "
                          "rename the items in smaller batches")
        .arg((bytes + mebibyte - 1) / mebibyte)
        .arg(TJournal::MaxBatchBytes / mebibyte);
}

// The fields of one line; false when a field holds a broken escape.
bool SplitLine(const QByteArray& line, QStringList& fields)
{
    fields = SystemPath::FromNative(line).split(u'\t');
    for (QString& field : fields) {
        QString text;
        if (!TabFields::Unescape(field, text))
            return false;
        field = text;
    }
    return true;
}

// Reads one line into the batch; the reason when the line is not one the writer writes.
QString ReadLine(const QStringList& fields, TJournalBatch& batch, bool& headed)
{
    const QString& tag = fields.constFirst();
    if (!headed) {
        if (tag != u"B" || fields.size() != 7)
            return QStringLiteral("the batch line is missing");
        // Nothing of a damaged batch line is taken.
        bool idRead = false;
        bool reversesRead = false;
        const int id = fields[1].toInt(&idRead);
        QDateTime time = QDateTime::fromString(fields[2], Qt::ISODateWithMs);
        const std::optional<TJournalKind> kind = KindFromName(fields[3]);
        const int reverses = fields[4].toInt(&reversesRead);
        if (!idRead || !time.isValid() || !kind || !reversesRead)
            return QStringLiteral("the batch line is damaged");
        batch.Id = id;
        batch.Time = std::move(time);
        batch.Reverses = reverses;
        batch.Kind = *kind;
        batch.Project = fields[5];
        batch.Pattern = fields[6];
        headed = true;
        return {};
    }
    if (tag == u"I" && fields.size() == 5 && !batch.Ready) {
        // A record the program did not write may ask for a move out of the item's folder.
        if (const QString refusal = RecordedMoveRefusal(fields[1], fields[2]); !refusal.isEmpty())
            return QStringLiteral("an item ") + refusal;
        TJournalItem item {fields[1], fields[2], std::nullopt, {}};
        if (!fields[3].isEmpty()) {
            bool deviceRead = false;
            bool indexRead = false;
            item.Identity = TItemIdentity {fields[3].toULongLong(&deviceRead), fields[4].toULongLong(&indexRead)};
            if (!deviceRead || !indexRead)
                return QStringLiteral("an item's identity is damaged");
        }
        batch.Items.push_back(std::move(item));
        return {};
    }
    if (tag == u"R" && fields.size() == 1 && !batch.Ready) {
        batch.Ready = true;
        return {};
    }
    if (tag == u"M" && fields.size() == 4 && batch.Ready && !batch.Ended) {
        bool indexRead = false;
        const int index = fields[1].toInt(&indexRead);
        if (!indexRead || index < 0 || index >= static_cast<int>(batch.Items.size()))
            return QStringLiteral("a move names no item");
        TJournalItem& item = batch.Items[static_cast<size_t>(index)];
        // Temporary and numbered names lie in the item's own folder, as its old and new do.
        QString refusal = RecordedMoveRefusal(fields[2], fields[3]);
        if (refusal.isEmpty() && !InOneFolder(fields[2], item.OldPath))
            refusal = QStringLiteral("lies outside its item's folder");
        if (!refusal.isEmpty())
            return QStringLiteral("a move ") + refusal;
        item.Moves.push_back({fields[2], fields[3]});
        return {};
    }
    if (tag == u"D" && fields.size() == 2 && batch.Ready && !batch.Ended) {
        bool indexRead = false;
        const int index = fields[1].toInt(&indexRead);
        if (!indexRead || index < 0 || index >= static_cast<int>(batch.Items.size()))
            return QStringLiteral("a move names no item");
        // The move as planned: from the old path to the new.
        TJournalItem& item = batch.Items[static_cast<size_t>(index)];
        item.Moves.push_back({item.OldPath, item.NewPath});
        return {};
    }
    if (tag == u"S" && fields.size() == 1 && batch.Ready && !batch.Ended && !batch.Interrupted) {
        batch.Interrupted = true;
        return {};
    }
    if (tag == u"L" && fields.size() == 1 && !batch.Ready && !batch.Incomplete) {
        batch.Incomplete = true;
        return {};
    }
    if (tag == u"E" && fields.size() == 1 && !batch.Ended) {
        batch.Ended = true;
        return {};
    }
    return QStringLiteral("a line is not a journal line");
}

// A ".." anywhere: the program records clean paths, so such a path was made by hand, and the
// move it asks for may leave the folder.
bool Climbs(const QString& path)
{
    const QString& separators = PathSyntax::Native().FolderSeparators;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !separators.contains(path[i]))
            continue;
        if (QStringView(path).sliced(start, i - start) == u"..")
            return true;
        start = i + 1;
    }
    return false;
}

// The moves an undo made, added to the items of the batch it undoes: each undo item stands for
// the batch's item that stood at its old path and had its new path as its own old one.
void AddUndoMoves(const TJournalBatch& undo, TJournalBatch& batch)
{
    QHash<QString, size_t> standing;
    for (size_t index = 0; index < batch.Items.size(); ++index) {
        const TJournalItem& item = batch.Items[index];
        if (item.Moved())
            standing.insert(SameItemKey(item.Where()) + u'\t' + SameItemKey(item.OldPath), index);
    }
    for (const TJournalItem& undone : undo.Items) {
        if (undone.Moves.empty())
            continue;
        const auto found = standing.constFind(SameItemKey(undone.OldPath) + u'\t' + SameItemKey(undone.NewPath));
        if (found == standing.constEnd())
            continue;
        std::vector<TJournalMove>& moves = batch.Items[*found].Moves;
        moves.insert(moves.end(), undone.Moves.begin(), undone.Moves.end());
    }
}

} // namespace

bool InOneFolder(const QString& first, const QString& second)
{
    return SameItemKey(PathPieces::Folder(first)) == SameItemKey(PathPieces::Folder(second));
}

QString RecordedPathRefusal(const QString& path)
{
    const QString name = PathPieces::Name(path);
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("names no file or folder");
    // The system would read the path only up to the byte 0 and move another item.
    if (path.contains(QChar(0)))
        return QStringLiteral("holds a NUL byte");
    if (Climbs(path))
        return QStringLiteral("climbs with \"..\"");
    return {};
}

QString RecordedMoveRefusal(const QString& from, const QString& to)
{
    for (const QString& path : {from, to}) {
        if (const QString refusal = RecordedPathRefusal(path); !refusal.isEmpty())
            return QStringLiteral("path ") + refusal;
        if (path.isEmpty() || PathPieces::FolderSize(path) < 0)
            return QStringLiteral("path names no folder");
    }
    if (!InOneFolder(from, to))
        return QStringLiteral("moves between folders");
    return {};
}

TBatchState BatchState(const TJournalBatch& batch)
{
    if (!batch.Ended)
        return TBatchState::Unfinished;
    switch (batch.Kind) {
    case TJournalKind::Undo:
        return batch.Interrupted ? TBatchState::UndoInterrupted : TBatchState::UndoOf;
    case TJournalKind::Redo:
        if (batch.Undone)
            return TBatchState::Undone;
        return batch.Interrupted ? TBatchState::Interrupted : TBatchState::RedoOf;
    case TJournalKind::Rename:
        break;
    }
    if (batch.Undone)
        return TBatchState::Undone;
    return batch.Interrupted ? TBatchState::Interrupted : TBatchState::Renamed;
}

int TJournalBatch::MovedCount() const
{
    return static_cast<int>(
        std::count_if(Items.begin(), Items.end(), [](const TJournalItem& item) { return item.Moved(); }));
}

TJournalBatch ReadJournalBatch(const QByteArray& bytes)
{
    TJournalBatch batch;
    if (!bytes.startsWith(FirstLine)) {
        batch.Damage = QStringLiteral("not a journal file");
        return batch;
    }
    // A batch read without its batch line has no id of its own: the file's name gives it.
    bool headed = false;
    qsizetype start = FirstLine.size();
    int lineNumber = 1;
    while (start < bytes.size()) {
        ++lineNumber;
        const qsizetype end = bytes.indexOf('\n', start);
        // A line without its newline was cut while it was written.
        if (end < 0) {
            batch.Damage = QStringLiteral("line %1 is cut").arg(lineNumber);
            break;
        }
        QStringList fields;
        const QString error = SplitLine(bytes.mid(start, end - start), fields)
            ? ReadLine(fields, batch, headed)
            : QStringLiteral("a field holds a broken escape");
        if (!error.isEmpty()) {
            batch.Damage = QStringLiteral("line %1: %2").arg(lineNumber).arg(error);
            break;
        }
        start = end + 1;
    }
    batch.SoundBytes = start;
    return batch;
}

TJournal::TJournal(QString folder)
    : FFolder(std::move(folder))
{ }

QString TJournal::DefaultFolder()
{
    return StateFolder::Path();
}

QString TJournal::BatchPath(int id) const
{
    return FFolder + u'/' + QStringLiteral("%1").arg(id, 8, 10, QChar(u'0')) + FileSuffix;
}

std::vector<int> TJournal::BatchIds() const
{
    std::vector<int> ids;
    // The suffix is checked here: a name filter is a pattern compiled and matched on every name.
    for (const QString& name : QDir(FFolder).entryList(QDir::Files, QDir::Unsorted)) {
        if (!name.endsWith(FileSuffix, Qt::CaseInsensitive))
            continue;
        bool read = false;
        const int id = name.chopped(FileSuffix.size()).toInt(&read);
        if (read && id > 0)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<TJournalBatch> TJournal::Batch(int id) const
{
    const RegularFile::TReadResult read = RegularFile::Read(BatchPath(id), MaxReadBytes);
    if (!read.Error.isEmpty())
        return std::nullopt;
    TJournalBatch batch = ReadJournalBatch(read.Bytes);
    // The file's name is the batch's id, also when its first lines are damaged.
    batch.Id = id;
    return batch;
}

bool TJournal::IsClosed(int id) const
{
    // Fields escape their line breaks: a raw one only ends a line, so these bytes are the end line.
    static const QByteArray endLine = QByteArrayLiteral("\nE\n");
    QFile file(BatchPath(id));
    if (!file.open(QIODevice::ReadOnly) || file.size() < FirstLine.size() + endLine.size()
        || !file.seek(file.size() - endLine.size()))
        return false;
    return file.read(endLine.size()) == endLine;
}

std::vector<TJournalBatch> TJournal::BatchesNotClosed() const
{
    std::vector<TJournalBatch> batches;
    for (const int id : BatchIds()) {
        if (IsClosed(id))
            continue;
        if (std::optional<TJournalBatch> batch = Batch(id))
            batches.push_back(std::move(*batch));
    }
    return batches;
}

std::vector<TJournalBatch> TJournal::BatchesDamagedOrNotClosed() const
{
    std::vector<TJournalBatch> batches;
    for (const int id : BatchIds()) {
        std::optional<TJournalBatch> batch = Batch(id);
        if (batch && (!batch->Damage.isEmpty() || !batch->Ended))
            batches.push_back(std::move(*batch));
    }
    return batches;
}

std::vector<TJournalBatch> TJournal::Batches() const
{
    std::vector<TJournalBatch> batches;
    QHash<int, size_t> positions;
    for (const int id : BatchIds()) {
        std::optional<TJournalBatch> batch = Batch(id);
        if (!batch)
            continue;
        // Oldest first: a later undo or redo decides the state of the batch it names.
        if (batch->Reverses != 0 && batch->Ready && positions.contains(batch->Reverses)) {
            TJournalBatch& reversed = batches[positions.value(batch->Reverses)];
            // An undo not done to its end leaves its batch to be undone further, from where it stopped.
            if (batch->Kind == TJournalKind::Undo && (!batch->Ended || batch->Interrupted)) {
                AddUndoMoves(*batch, reversed);
                positions.insert(id, batches.size());
                batches.push_back(std::move(*batch));
                continue;
            }
            reversed.Undone = batch->Kind == TJournalKind::Undo;
            // Undoing a redo undoes the batch it repeated as well.
            if (reversed.Kind == TJournalKind::Redo && positions.contains(reversed.Reverses))
                batches[positions.value(reversed.Reverses)].Undone = reversed.Undone;
        }
        positions.insert(id, batches.size());
        batches.push_back(std::move(*batch));
    }
    std::reverse(batches.begin(), batches.end());
    return batches;
}

QString TJournal::DamageReport(const std::vector<TJournalBatch>& batches)
{
    QStringList lines;
    for (const TJournalBatch& batch : batches) {
        if (!batch.Damage.isEmpty())
            lines << QStringLiteral("journal batch %1 is damaged (%2); it was read up to there")
                         .arg(batch.Id)
                         .arg(batch.Damage);
    }
    return lines.join(u'\n');
}

void TJournal::CutDamage(const std::vector<TJournalBatch>& batches) const
{
    for (const TJournalBatch& batch : batches) {
        if (batch.Damage.isEmpty())
            continue;
        TAppendFile file;
        bool busy = false;
        if (!file.OpenToAppend(BatchPath(batch.Id), busy).isEmpty())
            continue;
        // Without its batch line the file says nothing a reader could use.
        if (batch.SoundBytes <= FirstLine.size()) {
            file.Close();
            QFile::remove(BatchPath(batch.Id));
            continue;
        }
        file.TruncateTo(batch.SoundBytes);
        file.Sync();
    }
}

QString TJournal::Clear() const
{
    for (const int id : BatchIds()) {
        if (!QFile::remove(BatchPath(id)))
            return QStringLiteral("%1 を削除できません").arg(BatchPath(id));
    }
    return {};
}

struct TJournalWriter::TFile
{
    TAppendFile File;
    // The first failure after the file was made; later lines are not tried.
    QString Failure;
    // The bytes in the file: a write that fails is cut back to them, so that the file still ends
    // with a whole line.
    qint64 Size = 0;
    // Move lines not written yet, and when lines were last written.
    std::string Pending;
    QElapsedTimer SinceWritten;
    // Each item's planned move, for the short line of a move that went as planned.
    std::vector<TPlannedMove> Planned;
    // The items that stand under a temporary name, as the recorded moves left them.
    QSet<int> Parked;

    // A move that is not the planned one may park the item, or take it from where it was parked.
    void NoteWhere(int index, const QString& to)
    {
        if (IsTemporaryPath(to))
            Parked.insert(index);
        else
            Parked.remove(index);
    }

    void Append(const QByteArray& bytes)
    {
        if (!Failure.isEmpty())
            return;
        // Whatever a batch writes, its readers read whole.
        if (Size + bytes.size() > TJournal::MaxBatchBytes) {
            Failure = QStringLiteral("the batch's record reached the %1 MiB a batch may write")
                          .arg(TJournal::MaxBatchBytes / (1024 * 1024));
            return;
        }
        Failure = File.Append(bytes);
        if (Failure.isEmpty())
            Size += bytes.size();
        else
            File.TruncateTo(Size);
    }

    // Moves are written in pieces of some lines, at least every few hundredths of a second: a
    // write per move would cost the batch a good part of its time. A move whose line a kill
    // loses is found again by the item's identity.
    // The line was added to Pending.
    void AddedMove()
    {
        if (Pending.size() >= MovesWrittenAtBytes || SinceWritten.hasExpired(MovesWrittenAfterMs))
            WritePending();
    }

    void WritePending()
    {
        if (!Pending.empty())
            Append(BytesOf(Pending));
        Pending.clear();
        SinceWritten.start();
    }

    static constexpr size_t MovesWrittenAtBytes = 16 * 1024;
    static constexpr qint64 MovesWrittenAfterMs = 50;
};

TJournalWriter::TJournalWriter(const TJournal* journal, TJournalKind kind, int reverses, QString project,
                               QString pattern, TJournalRefused refused)
    : FJournal(journal)
    , FKind(kind)
    , FReverses(reverses)
    , FProject(std::move(project))
    , FPattern(std::move(pattern))
    , FRefused(std::move(refused))
{ }

TJournalWriter::~TJournalWriter() = default;

bool TJournalWriter::Begin(std::vector<TPlannedMove> moves)
{
    FIdentities.clear();
    FIdentities.reserve(moves.size());
    {
        // A folder of many items is read once, each entry with its inode number, rather than each
        // item asked for its own.
        QStringList sources;
        sources.reserve(static_cast<qsizetype>(moves.size()));
        for (const TPlannedMove& move : moves)
            sources << move.OldPath;
        const FolderMoves::TKeepFoldersOpen openFolders;
        const FolderMoves::TReadFolderNames folderNames(sources);
        for (const TPlannedMove& move : moves)
            FIdentities.push_back(move.OldNative.isEmpty() ? ItemIdentity::Read(move.OldPath)
                                                           : ItemIdentity::Read(move.OldPath, move.OldNative));
    }
    if (!FJournal)
        return true;
    FRefusal = Write(moves);
    if (FRefusal.isEmpty()) {
        // Kept for the short line of a move that goes as planned.
        FFile->Planned = std::move(moves);
        return true;
    }
    FFile.reset();
    FBatchId = 0;
    // Going on without the journal is the user's choice, never the program's.
    return FRefused && FRefused(FRefusal);
}

QString TJournalWriter::Write(const std::vector<TPlannedMove>& moves)
{
    // Each path takes at least a byte a character: a batch that cannot fit is refused before its
    // lines are built.
    qint64 least = 0;
    for (const TPlannedMove& move : moves)
        least += move.OldPath.size() + move.NewPath.size();
    if (least > TJournal::MaxBatchBytes)
        return TooLargeReason(least);
    // Appended piece by piece: a batch writes thousands of these lines.
    std::string items;
    // Room for every line at once: two paths, two numbers of up to 20 digits and the tabs.
    size_t size = 3;
    for (const TPlannedMove& move : moves)
        size += size_t(move.OldPath.size() + move.NewPath.size()) + 48;
    items.reserve(size);
    for (size_t index = 0; index < moves.size(); ++index) {
        const std::optional<TItemIdentity>& identity = FIdentities[index];
        items += "I\t";
        AppendPathField(items, moves[index].OldPath, moves[index].OldNative);
        items += '\t';
        AppendPathField(items, moves[index].NewPath, moves[index].NewNative);
        items += '\t';
        if (identity) {
            AppendNumber(items, identity->Device);
            items += '\t';
            AppendNumber(items, identity->Index);
        } else {
            items += '\t';
        }
        items += '\n';
    }
    items += "R\n";
    const auto head = [&](int id) {
        return FirstLine + "B\t" + QByteArray::number(id) + '\t'
            + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + '\t' + KindName(FKind) + '\t'
            + QByteArray::number(FReverses) + '\t' + PathField(FProject) + '\t' + PathField(FPattern) + '\n';
    };
    // What the batch will write: its lines up to here, a short line for each move (nearly every
    // move goes as planned), and its end.
    const qint64 claimed = head(0).size() + 10 + qint64(items.size()) + ShortMoveLinesBytes(moves.size()) + 2;
    if (claimed > TJournal::MaxBatchBytes)
        return TooLargeReason(claimed);

    if (const QString made = StateFolder::MakePrivate(FJournal->Folder()); !made.isEmpty())
        return made;
    // Chosen before room is made: an id is never given again while the batch that had it may
    // still be named somewhere (an undo step of the window, a line of history).
    const std::vector<int> ids = FJournal->BatchIds();
    int id = ids.empty() ? 1 : ids.back() + 1;
    MakeRoom(claimed);
    FFile = std::make_unique<TFile>();
    // The file takes its name only once it is held and its lines up to here are on the disk:
    // recovery never sees a batch that is half written, nor one whose process seems gone.
    if (const QString created = FFile->File.CreateUnnamed(FJournal->Folder()); !created.isEmpty())
        return FJournal->Folder() + QStringLiteral(": ") + created;
    // Another process may take the same id at the same moment: the name goes to one of them, and
    // the other writes its lines anew under the next id.
    for (int attempt = 0;; ++attempt, ++id) {
        FFile->Append(head(id));
        FFile->Append(BytesOf(items));
        if (FFile->Failure.isEmpty())
            FFile->Failure = FFile->File.Sync();
        bool taken = false;
        if (FFile->Failure.isEmpty())
            FFile->Failure = FFile->File.GiveName(FJournal->BatchPath(id), taken);
        if (FFile->Failure.isEmpty())
            break;
        if (!taken || attempt == 99)
            return FJournal->BatchPath(id) + QStringLiteral(": ") + FFile->Failure;
        FFile->Failure.clear();
        FFile->Size = 0;
        if (const QString cut = FFile->File.TruncateTo(0); !cut.isEmpty())
            return FJournal->Folder() + QStringLiteral(": ") + cut;
    }
    FBatchId = id;
    FFile->SinceWritten.start();
    return {};
}

void TJournalWriter::MakeRoom(qint64 bytes) const
{
    const std::vector<int> ids = FJournal->BatchIds();
    qint64 total = bytes;
    std::vector<qint64> sizes;
    for (const int id : ids) {
        sizes.push_back(QFileInfo(FJournal->BatchPath(id)).size());
        total += sizes.back();
    }
    size_t kept = ids.size();
    for (size_t oldest = 0; oldest < ids.size() && (kept >= size_t(TJournal::MaxBatches) || total > TJournal::MaxBytes);
         ++oldest) {
        // An unfinished batch still runs, or recovery has yet to find what it moved.
        if (!FJournal->IsClosed(ids[oldest]) || !QFile::remove(FJournal->BatchPath(ids[oldest])))
            continue;
        total -= sizes[oldest];
        --kept;
    }
}

void TJournalWriter::Moved(int index, const QString& from, const QString& to)
{
    // After a failure no line is tried: the batch stops before its next move.
    if (!FFile || !FFile->Failure.isEmpty())
        return;
    // Nearly every move goes where the batch planned: its line names the item alone.
    const TPlannedMove& planned = FFile->Planned[static_cast<size_t>(index)];
    std::string& pending = FFile->Pending;
    if (from == planned.OldPath && to == planned.NewPath) {
        pending += "D\t";
        AppendNumber(pending, index);
    } else {
        pending += "M\t";
        AppendNumber(pending, index);
        pending += '\t';
        AppendBytes(pending, PathField(from));
        pending += '\t';
        AppendBytes(pending, PathField(to));
        FFile->NoteWhere(index, to);
    }
    pending += '\n';
    FFile->AddedMove();
}

void TJournalWriter::Stopped()
{
    if (FFile)
        FFile->Pending += "S\n";
}

void TJournalWriter::End()
{
    if (!FFile)
        return;
    FFile->WritePending();
    // Without its end the batch is recovery's: it finds a parked item and gives it a name, and an
    // item whose move a failed write lost.
    if (FFile->Parked.isEmpty())
        FFile->Append("E\n");
    if (FFile->Failure.isEmpty())
        FFile->Failure = FFile->File.Sync();
    FFailure = FFile->Failure;
    FFile.reset();
}

const QString& TJournalWriter::Failure() const
{
    return FFile ? FFile->Failure : FFailure;
}
