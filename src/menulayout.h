// The main menu's layout as plain numbers: which position holds the title, the default slot, each
// listed editor and the fixed tail, and which editor index a position stands for.
#pragma once

// Named places of the main menu, top to bottom: the title, the default slot (the default editor,
// or the separator when the slot is empty), the listed editors (index 1 on), and a fixed tail of
// TAIL_COUNT items: "Other Program...", a separator, "Settings...", "About Zorvel for TC...". The
// editor band runs from the default slot to the last editor. A layout is a snapshot: the menu
// makes one from its item count and its default slot whenever it asks.
class CMenuLayout
{
public:
    static constexpr int TITLE_POSITION = 0;
    static constexpr int DEFAULT_POSITION = 1;
    static constexpr int TAIL_COUNT = 4;

    // nItemCount: the menu's items, separators included; bDefaultFilled: the default slot holds
    // an editor (position 2 is then its separator).
    CMenuLayout(int nItemCount, bool bDefaultFilled);

    bool HasDefaultEditor() const { return m_bDefaultFilled; }
    // The separator below the default slot; the slot itself when it is empty.
    int SlotSeparatorPosition() const;
    // Position of editor index 1, the first listed editor (past the default slot and separator).
    int FirstListedPosition() const;
    // Last position of the editor band; the slot's separator when no editor is listed.
    int LastEditorPosition() const;
    int OtherProgramPosition() const;
    // Whether the position shows an editor: in the band, and not the slot's separator.
    bool IsEditorPosition(int nPosition) const;

    // Counting: up to the slot's separator a position is its index plus one (the title gives -1,
    // so that ID_EDITOR_BASE plus it is ID_TITLE); below it a filled slot's separator takes one
    // more. It holds for a list without gaps; the menu counts only where no item's command id
    // tells the index (the title, the empty slot, a record without an item).
    int EditorIndex(int nPosition) const;
    int Position(int nIndex) const;

    // The index that the record at nIndex has after the INI store's RemoveItem(nRemoved) or
    // MoveItem(nFrom, nTo) (bDefaultFilled: slot 0 held an editor before the move); -1 for the
    // removed record. The menu renumbers its items by these rules, so that an item's command id
    // keeps naming its own record also where the list holds records that are not listed.
    static int IndexAfterRemove(int nIndex, int nRemoved);
    static int IndexAfterMove(int nIndex, int nFrom, int nTo, bool bDefaultFilled);

private:
    int m_nItemCount;
    bool m_bDefaultFilled;
};
