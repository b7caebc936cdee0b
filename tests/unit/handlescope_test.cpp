// The scope holders of kernel handles and COM pointers: what they close or release, when, and
// what they leave alone (the "none" values, a detached handle or reference).
#include <gtest/gtest.h>
#include "handlescope.h"
#include <unknwn.h>

namespace {

bool IsOpen(HANDLE h)
{
    DWORD nFlags = 0;
    return GetHandleInformation(h, &nFlags) != FALSE;
}

// A new event: a handle that only the code under test closes.
HANDLE NewEvent()
{
    return CreateEventW(NULL, TRUE, FALSE, NULL);
}

TEST(HandleScopeTest, ClosesWhatItHoldsOnEveryWayOut)
{
    HANDLE hGone = NewEvent();
    ASSERT_TRUE(IsOpen(hGone));
    {
        CHandle h(hGone);
        EXPECT_TRUE(h.IsValid());
    }
    EXPECT_FALSE(IsOpen(hGone)) << "closed when the holder goes";

    HANDLE hFirst = NewEvent();
    HANDLE hSecond = NewEvent();
    CHandle h(hFirst);
    h.Attach(hSecond);
    EXPECT_FALSE(IsOpen(hFirst)) << "Attach closes the handle it replaces";
    EXPECT_TRUE(IsOpen(hSecond));
    h.Attach(hSecond);
    EXPECT_TRUE(IsOpen(hSecond)) << "the same handle again stays open";
    h.Close();
    EXPECT_FALSE(IsOpen(hSecond));
    EXPECT_EQ(nullptr, (HANDLE)h);
}

TEST(HandleScopeTest, DetachGivesTheHandleUp)
{
    HANDLE hKept = NewEvent();
    {
        CHandle h(hKept);
        EXPECT_EQ(hKept, h.Detach());
        EXPECT_FALSE(h.IsValid());
    }
    EXPECT_TRUE(IsOpen(hKept));
    CloseHandle(hKept);
}

TEST(HandleScopeTest, NoneValuesAreKeptAndNeverClosed)
{
    CHandle hFailed(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(hFailed.IsValid());
    EXPECT_EQ(INVALID_HANDLE_VALUE, (HANDLE)hFailed) << "a CreateFile failure still reads as one";
    CHandle hNull;
    EXPECT_FALSE(hNull.IsValid());
    {
        // The current process's pseudo handle has the value of INVALID_HANDLE_VALUE.
        CHandle hSelf(GetCurrentProcess());
    }
    DWORD nCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &nCode));
}

// Counts its references; "deleted" once the count reaches 0.
class CCounted : public IUnknown
{
public:
    LONG m_nRefs = 1;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)++m_nRefs; }
    STDMETHODIMP_(ULONG) Release() override { return (ULONG)--m_nRefs; }
};

// An out parameter as CoCreateInstance fills it: the caller gets one reference.
void GiveOut(CCounted* pObject, CCounted** ppOut)
{
    pObject->AddRef();
    *ppOut = pObject;
}

TEST(ComRefTest, ReleasesItsOneReference)
{
    CCounted object;
    {
        CComRef<CCounted> p(&object);
        EXPECT_EQ(&object, (CCounted*)p);
        EXPECT_EQ(1, object.m_nRefs);
    }
    EXPECT_EQ(0, object.m_nRefs);

    CCounted kept;
    {
        CComRef<CCounted> p(&kept);
        EXPECT_EQ(&kept, p.Detach());
    }
    EXPECT_EQ(1, kept.m_nRefs) << "a detached reference is the caller's";
}

TEST(ComRefTest, OutParameterFillsAnEmptyHolderAndReleasesAFullOne)
{
    CCounted first, second;
    first.m_nRefs = second.m_nRefs = 0;
    CComRef<CCounted> p;
    GiveOut(&first, &p);
    EXPECT_EQ(&first, (CCounted*)p);
    EXPECT_EQ(1, first.m_nRefs);
    // A misuse: the reference it still held would be lost; it is released instead.
    GiveOut(&second, &p);
    EXPECT_EQ(0, first.m_nRefs);
    EXPECT_EQ(&second, (CCounted*)p);
    p.Reset();
    EXPECT_EQ(0, second.m_nRefs);
    EXPECT_EQ(nullptr, (CCounted*)p);
}

} // namespace
