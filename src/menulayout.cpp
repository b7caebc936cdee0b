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
