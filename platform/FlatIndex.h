#pragma once

#include <QtGlobal>
#include <vector>

// An index of entries the caller keeps in an array of its own, by their hashes: one array of
// slots, each holding an entry's hash beside its place, looked through from the slot the hash
// names. A look reads one slot (and its neighbours on the same cache line), and the entry itself
// only where the hashes agree. A table of 100,000 names whose look reads a bucket, a node and
// the key, each somewhere else in memory, costs more per name than one of 10,000: this one
// costs about the same.
class TFlatIndex
{
public:
    // Makes room for count entries without growing.
    void Reserve(size_t count)
    {
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        if (size > m_slots.size())
            Rebuild(size);
    }

    // The place of the entry with hash for which isSought(place) holds, or -1.
    template<typename Sought> qint64 Find(size_t hash, const Sought& isSought) const
    {
        if (m_slots.empty())
            return -1;
        const auto part = static_cast<quint32>(hash);
        for (size_t slot = part & Mask();; slot = (slot + 1) & Mask()) {
            const TSlot& at = m_slots[slot];
            if (at.Place == Empty)
                return -1;
            if (at.Place != Removed && at.Hash == part && isSought(at.Place))
                return at.Place;
        }
    }

    // Adds the entry at place; the caller knows no equal entry is there.
    void Insert(size_t hash, quint32 place)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Rebuild(m_slots.empty() ? 16 : m_slots.size() * 2);
        Put({static_cast<quint32>(hash), place});
        ++m_used;
    }

    // Removes the entry with hash for which isSought(place) holds, if there is one. Its slot
    // stays marked, so that the entries after it are still found.
    template<typename Sought> void Remove(size_t hash, const Sought& isSought)
    {
        if (m_slots.empty())
            return;
        const auto part = static_cast<quint32>(hash);
        for (size_t slot = part & Mask();; slot = (slot + 1) & Mask()) {
            TSlot& at = m_slots[slot];
            if (at.Place == Empty)
                return;
            if (at.Place != Removed && at.Hash == part && isSought(at.Place)) {
                at.Place = Removed;
                return;
            }
        }
    }

private:
    static constexpr quint32 Empty = 0xFFFFFFFF;
    static constexpr quint32 Removed = 0xFFFFFFFE;

    struct TSlot
    {
        // The low half of the hash: it chooses the slot and tells most entries apart.
        quint32 Hash = 0;
        quint32 Place = Empty;
    };

    size_t Mask() const { return m_slots.size() - 1; }

    void Put(TSlot entry)
    {
        size_t slot = entry.Hash & Mask();
        while (m_slots[slot].Place != Empty)
            slot = (slot + 1) & Mask();
        m_slots[slot] = entry;
    }

    // Places every entry again in a table of size slots, leaving the removed ones out.
    void Rebuild(size_t size)
    {
        std::vector<TSlot> old(size);
        old.swap(m_slots);
        m_used = 0;
        for (const TSlot& entry : old) {
            if (entry.Place != Empty && entry.Place != Removed) {
                Put(entry);
                ++m_used;
            }
        }
    }

    std::vector<TSlot> m_slots;
    // Slots taken, by entries or marked as removed.
    size_t m_used = 0;
};
