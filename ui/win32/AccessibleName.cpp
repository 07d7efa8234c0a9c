#include "ui/win32/AccessibleName.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include "platform/win/ComOnDemand.h"
#include "platform/win/SystemDll.h"

namespace quillet {
namespace {

constexpr UINT_PTR NameSubclassId = 0x414E;
// Where a named control keeps its naming, so a second call finds it.
constexpr const wchar_t* NamingProperty = L"QuilletAccessibleName";

struct Naming {
    std::wstring name;
    long role = 0;
    // Asked of the annotation service: at the first question about the control, as the service
    // needs COM, which a start without a screen reader does without.
    bool offered = false;
    // Named through the annotation service: the control's own accessible object says the name.
    bool annotated = false;
};

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's object for the control, answering with the given name and role for itself;
// its children and everything else are the system's.
class NamedAccessible final : public IAccessible {
public:
    NamedAccessible(IAccessible* inner, const Naming& naming) : inner_(inner), naming_(naming) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Handing out the system object's other interfaces would give one object two identities.
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argError) override {
        return inner_->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

    // IAccessible: the name and role of the control itself are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return inner_->get_accName(child, name);
        if (!name) return E_POINTER;
        const auto allocate = SystemFunction<decltype(&SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
        *name = allocate ? allocate(naming_.name.data(), static_cast<UINT>(naming_.name.size())) : nullptr;
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child) || naming_.role == 0) return inner_->get_accRole(child, role);
        if (!role) return E_POINTER;
        *role = VARIANT{};
        role->vt = VT_I4;
        role->lVal = naming_.role;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return inner_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return inner_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return inner_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return inner_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return inner_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return inner_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return inner_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override { return inner_->accHitTest(x, y, child); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return inner_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

private:
    LONG refs_ = 1;
    IAccessible* inner_;
    Naming naming_;
};

// oleacc.dll is no known DLL: imported at load time, a copy lying beside the program would run
// inside it. Loaded from the system folder when a screen reader first asks, and kept.
struct Oleacc {
    using CreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using Lresult = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    CreateStd createStdAccessibleObject = nullptr;
    Lresult lresultFromObject = nullptr;
};

const Oleacc& SystemOleacc() {
    static const Oleacc oleacc{SystemFunction<Oleacc::CreateStd>(L"oleacc.dll", "CreateStdAccessibleObject"),
                               SystemFunction<Oleacc::Lresult>(L"oleacc.dll", "LresultFromObject")};
    return oleacc;
}

// Windows' dynamic annotation service, made through COM (started on this thread for it) from its
// registered place, the system's oleacc.dll. Made for each use: the thread's COM may end between
// two namings.
class AnnotationService {
public:
    AnnotationService() {
        CreateInProcessObject(CLSID_AccPropServices, IID_IAccPropServices, reinterpret_cast<void**>(&service_));
    }
    ~AnnotationService() {
        if (service_) service_->Release();
    }
    AnnotationService(const AnnotationService&) = delete;
    AnnotationService& operator=(const AnnotationService&) = delete;

    // The control's own accessible object answers with this name and role from now on. False
    // where there is no service or it does not keep annotations (Wine's).
    bool Annotate(HWND control, const Naming& naming) {
        if (!service_) return false;
        if (FAILED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                            naming.name.c_str())))
            return false;
        if (naming.role == 0) return true;
        VARIANT role{};
        role.vt = VT_I4;
        role.lVal = naming.role;
        if (SUCCEEDED(service_->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, role)))
            return true;
        Clear(control);
        return false;
    }
    void Clear(HWND control) {
        if (!service_) return;
        const MSAAPROPID props[] = {PROPID_ACC_NAME, PROPID_ACC_ROLE};
        service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, props, 2);
    }

private:
    IAccPropServices* service_ = nullptr;
};

LRESULT CALLBACK NamingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* naming = reinterpret_cast<Naming*>(data);
    if (message == WM_GETOBJECT && !naming->offered) {
        // Any first question (UI Automation asks for its own object first): the standard object
        // made once it is answered reads the annotation.
        naming->offered = true;
        naming->annotated = AnnotationService().Annotate(window, *naming);
    }
    if (message == WM_GETOBJECT && !naming->annotated &&
        static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        const Oleacc& oleacc = SystemOleacc();
        IAccessible* system = nullptr;
        if (oleacc.createStdAccessibleObject && oleacc.lresultFromObject &&
            SUCCEEDED(oleacc.createStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                       reinterpret_cast<void**>(&system))) &&
            system) {
            auto* named = new NamedAccessible(system, *naming);
            const LRESULT result = oleacc.lresultFromObject(IID_IAccessible, wParam, named);
            named->Release();
            return result;
        }
    }
    if (message == WM_NCDESTROY) {
        // The service keeps annotations until they are cleared, whatever becomes of the window.
        if (naming->annotated) AnnotationService().Clear(window);
        RemoveWindowSubclass(window, &NamingProc, NameSubclassId);
        RemovePropW(window, NamingProperty);
        delete naming;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

void SetAccessibleName(HWND control, const std::wstring& name, long role) {
    if (!control) return;
    if (auto* naming = static_cast<Naming*>(GetPropW(control, NamingProperty))) {
        naming->name = name;
        naming->role = role;
        if (!naming->annotated) return;
        AnnotationService service;
        if (!service.Annotate(control, *naming)) {
            // The service no longer takes it: the answer to WM_GETOBJECT says the new name.
            service.Clear(control);
            naming->annotated = false;
        }
        return;
    }
    auto* naming = new Naming{name, role};
    if (!SetWindowSubclass(control, &NamingProc, NameSubclassId, reinterpret_cast<DWORD_PTR>(naming))) {
        delete naming;
        return;
    }
    SetPropW(control, NamingProperty, naming);
    // Annotated at the first question, so the standard control keeps its own object (an edit's
    // text and caret); the answer to WM_GETOBJECT is there for a system without the service.
}

} // namespace quillet
