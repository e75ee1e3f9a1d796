#pragma once

#include <algorithm>
#include <vector>

// What the store needs to know of an open pattern editor. The editors (windows) implement
// it; the store never sees a widget.
class IPatternEditor
{
public:
    virtual ~IPatternEditor() = default;
    // The pattern being edited; -1 for a pattern not yet saved.
    virtual int SelectedRenameId() const = 0;
    // True while the editor holds changes it has not applied.
    virtual bool IsModified() const = 0;
    // Brings a minimized editor back to its normal size.
    virtual void RestoreIfMinimized() = 0;
    // Asks the user about unsaved changes (saving or dropping them); false when closing must stop.
    virtual bool CloseQuery() = 0;
};

// The open pattern editors in the order they were opened. An editor joins when it is created
// and leaves when its window goes.
class TOpenEditors
{
public:
    void Add(IPatternEditor* editor) { m_editors.push_back(editor); }
    void Remove(IPatternEditor* editor)
    {
        m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), editor), m_editors.end());
    }
    const std::vector<IPatternEditor*>& All() const { return m_editors; }
    bool Contains(const IPatternEditor* editor) const
    {
        return std::find(m_editors.begin(), m_editors.end(), editor) != m_editors.end();
    }
    // The editor of the stored pattern rId, or null; there is at most one.
    IPatternEditor* ForPattern(int rId) const
    {
        const auto found = std::find_if(m_editors.begin(), m_editors.end(), [rId](const IPatternEditor* editor) {
            return editor->SelectedRenameId() == rId;
        });
        return found == m_editors.end() ? nullptr : *found;
    }

private:
    std::vector<IPatternEditor*> m_editors;
};
