#pragma once

#include "ItemIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The record of every rename batch, kept between runs so that a batch can be undone the next
// day and a batch cut short by a crash can be found again. Each batch is one file in the
// journal's folder, written before its first move (every item's old and new path and its
// identity), then one line per move done, then its end.

// The kinds of batch; an undo or a redo names the batch it reverses or repeats.
enum class TJournalKind
{
    Rename,
    Undo,
    Redo,
};

// One move of an item: where it was and where it went.
struct TJournalMove
{
    QString From;
    QString To;
};

struct TJournalItem
{
    QString OldPath;
    // Where the batch meant it to go.
    QString NewPath;
    // None when the item could not be asked before the batch.
    std::optional<TItemIdentity> Identity;
    // The moves done, in order.
    std::vector<TJournalMove> Moves;

    // Where the record says the item stands: where its last move took it, or its old path.
    const QString& Where() const { return Moves.empty() ? OldPath : Moves.back().To; }
    bool Moved() const { return !Moves.empty() && Moves.back().To != OldPath; }
};

struct TJournalBatch
{
    int Id = 0;
    QDateTime Time;
    TJournalKind Kind = TJournalKind::Rename;
    // For an undo or redo: the batch it reverses or repeats; 0 for none.
    int Reverses = 0;
    QString Project;
    QString Pattern;
    std::vector<TJournalItem> Items;
    // Every item was recorded before the first move: moves may have happened.
    bool Ready = false;
    bool Ended = false;
    // Ended before every item was tried: stopped by a signal or a cancel, or ended by recovery
    // after a crash. An undo so ended has not undone its batch: the next undo goes on with it.
    bool Interrupted = false;
    // Recovery found the record cut inside its list of items: items after the cut are unknown.
    bool Incomplete = false;
    // Set when read: a later undo reversed it (and no redo repeated it since).
    bool Undone = false;
    // What was wrong where the reading stopped; empty when the whole file was sound.
    QString Damage;
    // How many bytes of the file were read as sound lines.
    qint64 SoundBytes = 0;

    int MovedCount() const;
};

// What a batch is as the history shows it; decided here once for the window and the command line.
enum class TBatchState
{
    // Not ended: still running, or stopped by a crash that no recovery has looked at yet.
    Unfinished,
    // Ended before every item was tried, and not undone since: some items moved, some not.
    Interrupted,
    Renamed,
    Undone,
    // An undo or a redo of batch Reverses, done to its end.
    UndoOf,
    RedoOf,
    // An undo stopped before its end: its batch is not undone, and the next undo goes on with it.
    UndoInterrupted,
};

TBatchState BatchState(const TJournalBatch& batch);

// Why a path recorded for a move is not one a rename could have made: it names no item, holds a
// NUL byte or climbs with ".."; empty when it is sound. A record of a rename is checked with it,
// whether a log's line or the journal's, before anything moves back.
QString RecordedPathRefusal(const QString& path);
// The two paths lie in one folder, as the file system tells names apart.
bool InOneFolder(const QString& first, const QString& second);
// The same for a recorded move: both paths sound and in one folder (a rename gives an item a
// new name in its own folder, and parks it there).
QString RecordedMoveRefusal(const QString& from, const QString& to);

// The planned move of one item, before the batch.
struct TPlannedMove
{
    QString OldPath;
    QString NewPath;
    // Both paths in the bytes the system names them by, where the caller made them already
    // (SystemPath::ToNative); empty: made here.
    QByteArray OldNative = {};
    QByteArray NewNative = {};
};

// Asked when the journal cannot be written, with the reason: true goes on without recording.
using TJournalRefused = std::function<bool(const QString& reason)>;

class TJournal
{
public:
    // At most this many batches are kept, and at most this many bytes; the oldest go first, but
    // never one still unfinished: recovery needs its record, or its batch still runs. A batch
    // larger than the bytes kept stays alone.
    static constexpr int MaxBatches = 100;
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;
    // The most one batch writes: a batch whose record would be larger is refused before its first
    // move, and one whose moves' lines would pass it stops before its next move.
    static constexpr qint64 MaxBatchBytes = 256 * 1024 * 1024;
    // The most of a batch's file that is read: the batch's own lines, and the lines recovery adds
    // for a batch cut short (a move at most for each item, no longer than the item's own line).
    static constexpr qint64 MaxReadBytes = 2 * MaxBatchBytes;

    // The journal in folder; by default the program's state folder.
    explicit TJournal(QString folder = DefaultFolder());
    static QString DefaultFolder();

    const QString& Folder() const { return FFolder; }
    // Every batch, newest first, each read up to any damage. An undo ended to its end marks its
    // batch undone; the moves of one stopped before its end are added to its batch's items, so
    // that the batch shows the items still to be undone.
    std::vector<TJournalBatch> Batches() const;
    // The batches whose files do not end with their end line, oldest first, each read up to any
    // damage: what a start must look at after a crash. A file its batch closed is known by its
    // last bytes alone, so a start costs the same however long the history has grown.
    std::vector<TJournalBatch> BatchesNotClosed() const;
    // BatchesNotClosed and the closed batches whose files are damaged: every file is read. For
    // the commands that read every batch anyway (the history, an undo).
    std::vector<TJournalBatch> BatchesDamagedOrNotClosed() const;
    // One batch; none when it is not kept.
    std::optional<TJournalBatch> Batch(int id) const;
    // One line for every damaged batch file; empty when all were sound.
    static QString DamageReport(const std::vector<TJournalBatch>& batches);
    // Cuts each damaged batch file after its last sound line, once its damage was reported, so
    // that it is reported once; a file with no sound batch line goes. Files of batches still
    // running are left alone.
    void CutDamage(const std::vector<TJournalBatch>& batches) const;
    // Removes every batch; the reason it failed, or empty.
    QString Clear() const;

    // The file that holds batch id.
    QString BatchPath(int id) const;
    // Ids of the kept batches, oldest first.
    std::vector<int> BatchIds() const;
    // The file of batch id ends with the batch's end line.
    bool IsClosed(int id) const;

private:
    QString FFolder;
};

// The bytes of a batch file read back; the items and moves up to the first damage.
TJournalBatch ReadJournalBatch(const QByteArray& bytes);

// A batch as it is being recorded. Nothing is written before Begin; without a journal (none
// given, or the call-out chose to go on without it) every call does nothing.
class TJournalWriter
{
public:
    // journal null: nothing is recorded, and the batch goes on.
    TJournalWriter(const TJournal* journal, TJournalKind kind, int reverses, QString project, QString pattern,
                   TJournalRefused refused = {});
    ~TJournalWriter();

    // Records the batch and every item with its identity, on the disk, before the first move.
    // False when the journal cannot be written and the call-out did not choose to go on: then
    // nothing may move. Refusal() tells why.
    bool Begin(std::vector<TPlannedMove> moves);
    // A move of item index (in the order given to Begin) is done. The lines go to the file in
    // pieces, at least every 50 ms; recovery finds an item whose line a kill lost by its identity.
    void Moved(int index, const QString& from, const QString& to);
    // The batch ended: every move it made is recorded, unless Failure() tells why not. While an
    // item stands under a temporary name the end is not written: the batch stays unfinished, and
    // recovery gives the item its name.
    void End();
    // The batch stops before every item was tried (a signal, a cancel): recorded before End.
    void Stopped();

    // The batch's id; 0 when nothing is recorded.
    int BatchId() const { return FBatchId; }
    const QString& Refusal() const { return FRefusal; }
    // Why the record stopped after Begin (a full disk, a batch past MaxBatchBytes); empty while it
    // holds every move. The batch must not move another item then: its file stays unfinished, and
    // recovery finds what moved by the items' identities.
    const QString& Failure() const;
    // The identities read by Begin, one per item.
    const std::vector<std::optional<TItemIdentity>>& Identities() const { return FIdentities; }

private:
    QString Write(const std::vector<TPlannedMove>& moves);
    // Drops the oldest finished batches so that one more of about bytes fits.
    void MakeRoom(qint64 bytes) const;

    const TJournal* FJournal;
    TJournalKind FKind;
    int FReverses;
    QString FProject;
    QString FPattern;
    TJournalRefused FRefused;
    struct TFile;
    std::unique_ptr<TFile> FFile;
    int FBatchId = 0;
    QString FRefusal;
    // The failure of a file already ended.
    QString FFailure;
    std::vector<std::optional<TItemIdentity>> FIdentities;
};
