#include "WindowSystem.h"

#include "RenderChoice.h"

#include <Bites/OgreWindowEventUtilities.h>
#include <Ogre.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// The render-system dialog on Windows, in plain Win32, in place of the
// engine's own dialog: that one leaves rows empty whose saved value is not
// among the listed ones ("Colour Depth" under wine) and looks nothing like
// the dialog Linux users get. Like the GTK one, it draws the framework's
// RenderChoice (the render systems and, for the one shown, a row per
// configuration option) and hands it the user's changes: Accept applies the
// choice to the engine root, Cancel, Escape or closing the window changes
// nothing.
//
// It is a dialog of the system's dialog manager, built in memory: Tab,
// Shift+Tab and the arrow keys move and choose as in any Windows dialog,
// Enter presses Accept (or the button that has the focus), Escape Cancel.
// Its layout is in dialog units, which follow the dialog font and so the
// screen's dots per inch: at 144 DPI it is half as large again as at 96.
namespace
{
    const wchar_t* const dialogTitle   = L"Rendering Settings";
    const wchar_t* const dialogFont    = L"MS Shell Dlg";
    const WORD           fontPoints    = 8;
    const char* const    systemLabel   = "Rendering Subsystem";
    const COLORREF       problemColour = RGB(0xc0, 0x1c, 0x28);

    // Layout, in dialog units.
    const int margin        = 7;     // around everything
    const int labelWidth    = 90;    // the names of the options, at least
    const int boxWidth      = 150;   // their choices, at least
    const int arrowWidth    = 20;    // a drop-down list's arrow and borders
    const int columnGap     = 6;
    const int rowHeight     = 12;    // a closed drop-down list
    const int rowGap        = 5;
    const int listHeight    = 120;   // an open drop-down list
    const int groupTop      = 11;    // from the group box's top to its first row
    const int groupInset    = 7;     // inside the group box's frame
    const int problemHeight = 24;    // two lines of a rejected choice
    const int buttonWidth   = 50;
    const int buttonHeight  = 14;
    const int buttonGap     = 4;

    // Control ids; the option rows count up from firstOptionId.
    const int systemsId     = 100;
    const int groupId       = 101;
    const int problemId     = 102;
    const int firstOptionId = 200;

    std::wstring wide(const std::string& text)
    {
        if (text.empty())
            return std::wstring();
        int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
        std::wstring result(size_t(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &result[0], length);
        return result;
    }

    std::string narrow(const std::wstring& text)
    {
        if (text.empty())
            return std::string();
        int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string result(size_t(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &result[0], length, nullptr, nullptr);
        return result;
    }

    // The dialog's template: a caption, a font and no controls; the
    // controls depend on the render system and are made when it opens.
    std::vector<WORD> dialogTemplate()
    {
        std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
        auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
        header->style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        header->dwExtendedStyle = WS_EX_APPWINDOW;
        header->cx = 10;   // sized to its rows when it opens
        header->cy = 10;
        words.push_back(0);   // no menu
        words.push_back(0);   // the standard dialog class
        for (const wchar_t* c = dialogTitle; ; ++c)
        {
            words.push_back(WORD(*c));
            if (!*c)
                break;
        }
        words.push_back(fontPoints);
        for (const wchar_t* c = dialogFont; ; ++c)
        {
            words.push_back(WORD(*c));
            if (!*c)
                break;
        }
        return words;
    }

    class SettingsDialog
    {
    public:
        explicit SettingsDialog(RenderChoice& choice);

        bool run();                                    // true when accepted with a valid choice

    private:
        static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

        void open(HWND dialog);                        // makes the controls, preselects, sizes
        void drawRows();                               // the rows again after any change
        void buildOptionRows();                        // one row per option of the chosen system
        void fillChoices(HWND box, const RenderChoice::Row& row);
        void layOut();                                 // places everything and sizes the dialog to it
        void logRows();                                // what the dialog offers, into the engine's log
        int  widestText(const std::vector<std::wstring>& texts) const;   // in dialog units
        void onSystemChanged();
        void onOptionChanged(size_t row);
        bool acceptChoice();                           // applies the choice; false with the problem shown
        void showProblem(const std::string& text);

        HWND control(const wchar_t* kind, const std::wstring& text, DWORD style, int id);
        RECT units(int x, int y, int width, int height) const;   // dialog units to pixels

        RenderChoice&        choice;                   // what the dialog shows
        unsigned             drawnLayout = 0;          // the choice's layout the rows were built for
        HWND                 dialog = nullptr;
        HWND                 systemsLabel = nullptr;
        HWND                 systems = nullptr;        // drop-down list of the render systems
        HWND                 group = nullptr;          // the "Options" frame
        HWND                 problem = nullptr;        // a rejected choice, in red; hidden when none
        HWND                 accept = nullptr;
        HWND                 cancel = nullptr;
        HFONT                font = nullptr;           // the dialog's; owned by it
        std::vector<HWND>    optionLabels;             // a label per option row
        std::vector<HWND>    optionBoxes;              // a drop-down list per option row
    };

    SettingsDialog::SettingsDialog(RenderChoice& choice)
        : choice(choice)
    {
    }

    bool SettingsDialog::run()
    {
        std::vector<WORD> words = dialogTemplate();
        INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                 reinterpret_cast<DLGTEMPLATE*>(words.data()), nullptr,
                                                 &SettingsDialog::procedure, reinterpret_cast<LPARAM>(this));
        if (result == -1)
            OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR,
                        "Cannot show the configuration dialog (error " +
                            Ogre::StringConverter::toString(unsigned(GetLastError())) + ")",
                        "windowSystem::showConfigDialog");
        return result == IDOK;
    }

    INT_PTR CALLBACK SettingsDialog::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG)
        {
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            reinterpret_cast<SettingsDialog*>(lParam)->open(window);
            return FALSE;   // the focus is set
        }
        auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!self)
            return FALSE;
        // An exception must not cross the system's dialog manager: a choice
        // the render system refuses is shown in the dialog instead.
        try
        {
            switch (message)
            {
            case WM_COMMAND:
            {
                const int id = LOWORD(wParam), code = HIWORD(wParam);
                if (id == IDOK)
                {
                    if (self->acceptChoice())
                        EndDialog(window, IDOK);
                    return TRUE;
                }
                if (id == IDCANCEL)   // Cancel, Escape and the window's close
                {
                    EndDialog(window, IDCANCEL);
                    return TRUE;
                }
                if (code == CBN_SELCHANGE && id == systemsId)
                {
                    self->onSystemChanged();
                    return TRUE;
                }
                if (code == CBN_SELCHANGE && id >= firstOptionId &&
                    size_t(id - firstOptionId) < self->optionBoxes.size())
                {
                    self->onOptionChanged(size_t(id - firstOptionId));
                    return TRUE;
                }
                return FALSE;
            }
            case WM_CTLCOLORSTATIC:
                if (reinterpret_cast<HWND>(lParam) == self->problem)
                {
                    HDC context = reinterpret_cast<HDC>(wParam);
                    SetTextColor(context, problemColour);
                    SetBkMode(context, TRANSPARENT);
                    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
                }
                return FALSE;
            default:
                return FALSE;
            }
        }
        catch (const Ogre::Exception& e)
        {
            self->showProblem(e.getDescription());
            return TRUE;
        }
    }

    void SettingsDialog::open(HWND window)
    {
        dialog = window;
        font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));

        // Made in the order Tab visits them.
        systemsLabel = control(L"STATIC", wide(systemLabel), SS_LEFT, -1);
        systems = control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, systemsId);
        for (const Ogre::RenderSystem* system : choice.systems())
            SendMessageW(systems, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(system->getName()).c_str()));
        SendMessageW(systems, CB_SETCURSEL, choice.systemIndex(), 0);
        group = control(L"BUTTON", L"Options", BS_GROUPBOX, groupId);
        problem = control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, problemId);
        ShowWindow(problem, SW_HIDE);
        // Accept first, as Windows dialogs have it; the arrow keys move
        // between the two.
        accept = control(L"BUTTON", L"&Accept", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
        cancel = control(L"BUTTON", L"&Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);

        drawRows();
        SetFocus(systems);
        SetForegroundWindow(dialog);
    }

    HWND SettingsDialog::control(const wchar_t* kind, const std::wstring& text, DWORD style, int id)
    {
        HWND made = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    GetModuleHandleW(nullptr), nullptr);
        if (!made)
            OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "Cannot make the configuration dialog's controls",
                        "windowSystem::showConfigDialog");
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    }

    void SettingsDialog::drawRows()
    {
        const bool rebuilt = choice.layout() != drawnLayout;
        if (rebuilt)
            buildOptionRows();
        for (size_t row = 0; row < optionBoxes.size(); ++row)
            fillChoices(optionBoxes[row], choice.rows()[row]);
        if (rebuilt)
        {
            layOut();
            logRows();
        }
        showProblem(choice.problem());
    }

    void SettingsDialog::buildOptionRows()
    {
        for (HWND row : optionLabels)
            DestroyWindow(row);
        for (HWND row : optionBoxes)
            DestroyWindow(row);
        optionLabels.clear();
        optionBoxes.clear();

        // The rows' boxes sit between the render systems' box and the
        // buttons in the order Tab visits.
        HWND previous = systems;
        for (const RenderChoice::Row& row : choice.rows())
        {
            const int id = firstOptionId + int(optionBoxes.size());
            HWND label = control(L"STATIC", wide(row.name), SS_LEFT | SS_NOPREFIX, -1);
            HWND box = control(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, id);
            SetWindowPos(label, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            SetWindowPos(box, label, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = box;
            optionLabels.push_back(label);
            optionBoxes.push_back(box);
        }
        drawnLayout = choice.layout();
    }

    void SettingsDialog::fillChoices(HWND box, const RenderChoice::Row& row)
    {
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
        for (const Ogre::String& value : row.choices)
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(value).c_str()));
        SendMessageW(box, CB_SETCURSEL, WPARAM(row.selected), 0);
        EnableWindow(box, !row.fixed);
    }

    RECT SettingsDialog::units(int x, int y, int width, int height) const
    {
        RECT rect = {x, y, x + width, y + height};
        MapDialogRect(dialog, &rect);
        return rect;
    }

    void SettingsDialog::layOut()
    {
        auto place = [this](HWND what, int x, int y, int width, int height) {
            RECT rect = units(x, y, width, height);
            MoveWindow(what, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
        };
        // A label sits level with the text of its box.
        const int labelDrop = 2;
        const int rowsLeft = margin + groupInset;
        // The columns are as wide as their longest text.
        std::vector<std::wstring> names, values;
        for (const RenderChoice::Row& row : choice.rows())
        {
            names.push_back(wide(row.name));
            for (const Ogre::String& value : row.choices)
                values.push_back(wide(value));
        }
        for (const Ogre::RenderSystem* system : choice.systems())
            values.push_back(wide(system->getName()));
        const int labels = std::max({labelWidth, widestText(names), widestText({wide(systemLabel)}) - groupInset});
        const int boxes = std::max(boxWidth, widestText(values) + arrowWidth);
        const int width = 2 * groupInset + labels + columnGap + boxes;

        int y = margin;
        place(systemsLabel, margin, y + labelDrop, labels + groupInset, rowHeight);
        place(systems, margin + groupInset + labels + columnGap, y, boxes, listHeight);
        y += rowHeight + rowGap + 2;

        const int groupY = y;
        y += groupTop;
        for (size_t row = 0; row < optionBoxes.size(); ++row)
        {
            place(optionLabels[row], rowsLeft, y + labelDrop, labels, rowHeight);
            place(optionBoxes[row], rowsLeft + labels + columnGap, y, boxes, listHeight);
            y += rowHeight + rowGap;
        }
        y += groupInset - rowGap;
        place(group, margin, groupY, width, y - groupY);
        y += rowGap;

        if (IsWindowVisible(problem))
        {
            place(problem, margin, y, width, problemHeight);
            y += problemHeight + rowGap;
        }

        const int right = margin + width;
        place(cancel, right - buttonWidth, y, buttonWidth, buttonHeight);
        place(accept, right - 2 * buttonWidth - buttonGap, y, buttonWidth, buttonHeight);
        y += buttonHeight + margin;

        // The window around that client area, kept centred on its old place.
        RECT client = units(0, 0, right + margin, y);
        RECT outer = client;
        AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
        RECT now;
        GetWindowRect(dialog, &now);
        const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
        const int centreX = (now.left + now.right) / 2, centreY = (now.top + now.bottom) / 2;
        SetWindowPos(dialog, nullptr, centreX - outerWidth / 2, centreY - outerHeight / 2, outerWidth, outerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(dialog, nullptr, TRUE);
    }

    int SettingsDialog::widestText(const std::vector<std::wstring>& texts) const
    {
        HDC context = GetDC(dialog);
        HGDIOBJ before = SelectObject(context, font);
        LONG widest = 0;
        for (const std::wstring& text : texts)
        {
            SIZE size = {0, 0};
            GetTextExtentPoint32W(context, text.c_str(), int(text.size()), &size);
            widest = std::max(widest, size.cx);
        }
        SelectObject(context, before);
        ReleaseDC(dialog, context);
        // Four dialog units are one average character's width.
        const RECT four = units(0, 0, 4, 0);
        return four.right > 0 ? int((widest * 4 + four.right - 1) / four.right) : 0;
    }

    void SettingsDialog::logRows()
    {
        // Read by whoever wonders what the dialog offered, tests included.
        Ogre::LogManager& log = Ogre::LogManager::getSingleton();
        for (size_t row = 0; row < optionBoxes.size(); ++row)
        {
            wchar_t shown[256] = L"";
            GetWindowTextW(optionBoxes[row], shown, 256);
            log.logMessage("Rendering Settings: " + choice.rows()[row].name + " = '" + narrow(shown) + "' of " +
                           Ogre::StringConverter::toString(int(SendMessageW(optionBoxes[row], CB_GETCOUNT, 0, 0))) +
                           " choices" + (IsWindowEnabled(optionBoxes[row]) ? "" : ", fixed"));
        }
    }

    void SettingsDialog::onSystemChanged()
    {
        const LRESULT index = SendMessageW(systems, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR)
            return;
        choice.chooseSystem(size_t(index));
        drawRows();
    }

    void SettingsDialog::onOptionChanged(size_t row)
    {
        HWND box = optionBoxes[row];
        const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR)
            return;
        std::wstring value(size_t(SendMessageW(box, CB_GETLBTEXTLEN, index, 0)) + 1, L'\0');
        SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&value[0]));
        value.resize(value.size() - 1);
        choice.chooseValue(row, narrow(value));
        drawRows();
    }

    bool SettingsDialog::acceptChoice()
    {
        const bool taken = choice.accept();
        showProblem(choice.problem());
        return taken;
    }

    void SettingsDialog::showProblem(const std::string& text)
    {
        const bool wasShown = IsWindowVisible(problem) != FALSE;
        SetWindowTextW(problem, wide(text).c_str());
        ShowWindow(problem, text.empty() ? SW_HIDE : SW_SHOW);
        if (wasShown != !text.empty())
            layOut();
    }
}

bool windowSystem::showConfigDialog()
{
    RenderChoice choice(Ogre::Root::getSingleton());
    // The dialog and the render window count in the screen's own pixels;
    // the dialog grows with the font at a higher DPI setting. (Looked up:
    // the engine's headers declare an older Windows, without this call.)
    using SetAware = BOOL(WINAPI*)();
    FARPROC setAware = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware");
    if (setAware)
        reinterpret_cast<SetAware>(reinterpret_cast<void*>(setAware))();

    SettingsDialog dialog(choice);
    return dialog.run();
}

// The engine's Win32 window hands its messages to the default window
// procedure: a close by the user would destroy the window without telling
// the window event listeners, and the program would run on without a
// window. The procedure of the framework's window event utilities tells
// them; it finds the engine's window in the window's user data. (Named at
// the window's creation instead, it made the choice of a pixel format fail
// under wine.)
void windowSystem::connectWindowEvents(Ogre::RenderWindow* window)
{
    HWND handle = nullptr;
    window->getCustomAttribute("WINDOW", &handle);
    SetWindowLongPtr(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SetWindowLongPtr(handle, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(&OgreBites::WindowEventUtilities::_WndProc));
}

void windowSystem::disconnectWindowEvents(Ogre::RenderWindow*)
{
}

bool windowSystem::screenSize(unsigned& width, unsigned& height)
{
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (screenWidth <= 0 || screenHeight <= 0)
        return false;
    width = static_cast<unsigned>(screenWidth);
    height = static_cast<unsigned>(screenHeight);
    return true;
}

// Windows itself keeps a window that the user resizes within the screen
// (its largest tracking size); the framework takes back any other size.
void windowSystem::limitWindowSize(Ogre::RenderWindow*, unsigned, unsigned)
{
}

// plugins.cfg names the plug-ins: the engine loads them.
void windowSystem::startLinkedPlugins()
{
}

void windowSystem::runRenderLoop(Ogre::Root& root)
{
    root.startRendering();
}

void windowSystem::offerSavedFile(const std::string&)
{
}

bool windowSystem::threadsToSpare()
{
    return true;
}

// ExitProcess would first call every library's detach handler, and the
// renderer's may wait for the thread that is stuck.
void windowSystem::endAtOnce(int status)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    for (;;)
        Sleep(INFINITE);
}
