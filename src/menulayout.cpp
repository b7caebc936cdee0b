// The main menu's layout as plain numbers: positions of the title, the default slot, the listed
// editors and the fixed tail, and the mapping between positions and editor indexes.
#include "menulayout.h"

CMenuLayout::CMenuLayout(int nItemCount, bool bDefaultFilled)
    : m_nItemCount(nItemCount), m_bDefaultFilled(bDefaultFilled)
{
}

int CMenuLayout::SlotSeparatorPosition() const
{
    return DEFAULT_POSITION + (m_bDefaultFilled ? 1 : 0);
}

int CMenuLayout::FirstListedPosition() const
{
    return Position(1);
}

int CMenuLayout::OtherProgramPosition() const
{
    return m_nItemCount - TAIL_COUNT;
}

int CMenuLayout::LastEditorPosition() const
{
    return OtherProgramPosition() - 1;
}

bool CMenuLayout::IsEditorPosition(int nPosition) const
{
    return nPosition >= DEFAULT_POSITION && nPosition <= LastEditorPosition() &&
           nPosition != SlotSeparatorPosition();
}

int CMenuLayout::EditorIndex(int nPosition) const
{
    if (nPosition <= DEFAULT_POSITION + 1)
        return nPosition - DEFAULT_POSITION;
    return nPosition - DEFAULT_POSITION - (m_bDefaultFilled ? 1 : 0);
}

int CMenuLayout::Position(int nIndex) const
{
    if (nIndex == 0)
        return DEFAULT_POSITION;
    return nIndex + DEFAULT_POSITION + (m_bDefaultFilled ? 1 : 0);
}

int CMenuLayout::IndexAfterRemove(int nIndex, int nRemoved)
{
    if (nIndex == nRemoved)
        return -1;
    // Removing slot 0 only empties it; any other removal closes its place.
    return (nRemoved > 0 && nIndex > nRemoved) ? nIndex - 1 : nIndex;
}

int CMenuLayout::IndexAfterMove(int nIndex, int nFrom, int nTo, bool bDefaultFilled)
{
    if (nIndex == nFrom)
        return nTo;
    if (nFrom > nTo)
    {
        // Into an empty default slot the record leaves its place, which closes.
        if (nTo == 0 && !bDefaultFilled)
            return nIndex > nFrom ? nIndex - 1 : nIndex;
        return (nIndex >= nTo && nIndex < nFrom) ? nIndex + 1 : nIndex;
    }
    // The default editor goes in before the record at nTo and leaves its slot empty.
    if (nFrom == 0)
        return nIndex >= nTo ? nIndex + 1 : nIndex;
    return (nIndex > nFrom && nIndex <= nTo) ? nIndex - 1 : nIndex;
}
