#include "WindowSystem.h"

#include "RenderChoice.h"

#include <Ogre.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// The render-system dialog on Linux, in GTK 3, in place of the engine's X
// dialog: that one cuts its Accept button off at the window's edge and
// ignores the keyboard. It draws the framework's RenderChoice (the render
// systems and, for the one shown, a row per configuration option) and
// hands it the user's changes: Accept applies the choice to the engine
// root, Cancel (or closing the window) changes nothing.
namespace
{
    const char* const dialogTitle      = "Rendering Settings";
    const char* const systemLabel      = "Rendering Subsystem";
    const char* const problemColour    = "#c01c28";  // the theme's error red
    const int         buttonWidth      = 100;        // wide enough for either label, the same for both
    const int         rowSpacing       = 6;
    const int         columnSpacing    = 12;
    const int         border           = 12;

    bool isPlainButton(GtkWidget* widget)
    {
        return widget && GTK_IS_BUTTON(widget) && !gtk_widget_get_ancestor(widget, GTK_TYPE_COMBO_BOX);
    }

    class SettingsDialog
    {
    public:
        explicit SettingsDialog(RenderChoice& choice);
        ~SettingsDialog();

        bool run();                                    // true when accepted with a valid choice

    private:
        // GTK callbacks: `self` is the dialog.
        static void     onSystemChanged(GtkComboBox* box, gpointer self);
        static void     onOptionChanged(GtkComboBox* box, gpointer self);
        static gboolean onKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);

        void buildSystemRow();
        void drawRows();                               // the rows again after any change
        void buildOptionRows();                        // one row per option of the chosen system
        void fillChoices(GtkWidget* box, const RenderChoice::Row& row);
        void showProblem();

        RenderChoice&        choice;                   // what the dialog shows
        GtkWidget*           window;                   // the dialog
        GtkWidget*           systems;                  // combo box of the render systems
        GtkWidget*           options;                  // grid of option rows
        GtkWidget*           problem;                  // a rejected choice, in red; hidden when none
        std::vector<GtkWidget*> optionBoxes;           // a combo box per option row
        unsigned             drawnLayout;              // the choice's layout the rows were built for
    };

    SettingsDialog::SettingsDialog(RenderChoice& choice)
        : choice(choice),
          drawnLayout(0)
    {
        window = gtk_dialog_new_with_buttons(dialogTitle, nullptr, GTK_DIALOG_MODAL,
                                             "_Cancel", GTK_RESPONSE_CANCEL,
                                             "_Accept", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
        for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT})
            gtk_widget_set_size_request(gtk_dialog_get_widget_for_response(GTK_DIALOG(window), response),
                                        buttonWidth, -1);
        g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), this);

        GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(window));
        gtk_container_set_border_width(GTK_CONTAINER(content), border);
        gtk_box_set_spacing(GTK_BOX(content), rowSpacing * 2);

        GtkWidget* top = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(top), rowSpacing);
        gtk_grid_set_column_spacing(GTK_GRID(top), columnSpacing);
        gtk_box_pack_start(GTK_BOX(content), top, FALSE, FALSE, 0);
        systems = gtk_combo_box_text_new();
        gtk_widget_set_hexpand(systems, TRUE);
        GtkWidget* label = gtk_label_new(systemLabel);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_grid_attach(GTK_GRID(top), label, 0, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(top), systems, 1, 0, 1, 1);

        GtkWidget* frame = gtk_frame_new("Options");
        gtk_box_pack_start(GTK_BOX(content), frame, TRUE, TRUE, 0);
        options = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(options), rowSpacing);
        gtk_grid_set_column_spacing(GTK_GRID(options), columnSpacing);
        gtk_container_set_border_width(GTK_CONTAINER(options), border);
        gtk_container_add(GTK_CONTAINER(frame), options);

        problem = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(problem), TRUE);
        gtk_label_set_xalign(GTK_LABEL(problem), 0);
        gtk_label_set_selectable(GTK_LABEL(problem), TRUE);
        gtk_widget_set_no_show_all(problem, TRUE);
        gtk_box_pack_start(GTK_BOX(content), problem, FALSE, FALSE, 0);

        buildSystemRow();
        drawRows();
        gtk_widget_show_all(window);
        gtk_widget_grab_focus(systems);
    }

    SettingsDialog::~SettingsDialog()
    {
        gtk_widget_destroy(window);
        // Let the window vanish before the render window takes the screen.
        while (gtk_events_pending())
            gtk_main_iteration();
    }

    bool SettingsDialog::run()
    {
        // Cancel, Escape and the window manager's close all end here too:
        // only Accept with a choice the render system takes goes on.
        while (gtk_dialog_run(GTK_DIALOG(window)) == GTK_RESPONSE_ACCEPT)
        {
            const bool taken = choice.accept();
            showProblem();
            if (taken)
                return true;
        }
        return false;
    }

    void SettingsDialog::buildSystemRow()
    {
        for (const Ogre::RenderSystem* system : choice.systems())
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(systems), system->getName().c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(systems), int(choice.systemIndex()));
        g_signal_connect(systems, "changed", G_CALLBACK(onSystemChanged), this);
    }

    void SettingsDialog::drawRows()
    {
        if (choice.layout() != drawnLayout)
            buildOptionRows();
        for (size_t row = 0; row < optionBoxes.size(); ++row)
            fillChoices(optionBoxes[row], choice.rows()[row]);
        showProblem();
    }

    void SettingsDialog::buildOptionRows()
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(options));
        for (GList* child = children; child; child = child->next)
            gtk_widget_destroy(GTK_WIDGET(child->data));
        g_list_free(children);
        optionBoxes.clear();

        for (const RenderChoice::Row& row : choice.rows())
        {
            GtkWidget* label = gtk_label_new(row.name.c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            GtkWidget* box = gtk_combo_box_text_new();
            gtk_widget_set_hexpand(box, TRUE);
            g_signal_connect(box, "changed", G_CALLBACK(onOptionChanged), this);
            const int line = int(optionBoxes.size());
            gtk_grid_attach(GTK_GRID(options), label, 0, line, 1, 1);
            gtk_grid_attach(GTK_GRID(options), box, 1, line, 1, 1);
            optionBoxes.push_back(box);
        }
        gtk_widget_show_all(options);
        drawnLayout = choice.layout();
    }

    void SettingsDialog::fillChoices(GtkWidget* box, const RenderChoice::Row& row)
    {
        // Filling a box is no choice of the user's.
        g_signal_handlers_block_by_func(box, reinterpret_cast<gpointer>(onOptionChanged), this);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(box));
        for (const Ogre::String& value : row.choices)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), value.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(box), row.selected);
        gtk_widget_set_sensitive(box, !row.fixed);
        g_signal_handlers_unblock_by_func(box, reinterpret_cast<gpointer>(onOptionChanged), this);
    }

    void SettingsDialog::showProblem()
    {
        const Ogre::String& text = choice.problem();
        gchar* shown = g_utf8_make_valid(text.c_str(), -1);
        gchar* markup = g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", problemColour, shown);
        gtk_label_set_markup(GTK_LABEL(problem), markup);
        g_free(markup);
        g_free(shown);
        gtk_widget_set_visible(problem, !text.empty());
    }

    void SettingsDialog::onSystemChanged(GtkComboBox* box, gpointer self)
    {
        auto* dialog = static_cast<SettingsDialog*>(self);
        int index = gtk_combo_box_get_active(box);
        if (index < 0)
            return;
        dialog->choice.chooseSystem(size_t(index));
        dialog->drawRows();
    }

    void SettingsDialog::onOptionChanged(GtkComboBox* box, gpointer self)
    {
        auto* dialog = static_cast<SettingsDialog*>(self);
        auto row = std::find(dialog->optionBoxes.begin(), dialog->optionBoxes.end(), GTK_WIDGET(box));
        gchar* value = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(box));
        if (!value || row == dialog->optionBoxes.end())
        {
            g_free(value);
            return;
        }
        const Ogre::String chosen = value;
        g_free(value);
        dialog->choice.chooseValue(size_t(row - dialog->optionBoxes.begin()), chosen);
        dialog->drawRows();
    }

    gboolean SettingsDialog::onKeyPress(GtkWidget* window, GdkEventKey* event, gpointer)
    {
        switch (event->keyval)
        {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // Enter on a focused button presses that button (Cancel too);
            // anywhere else, such as on a row's combo box, it accepts.
            // (A combo box takes the focus through a button of its own.)
            if (isPlainButton(gtk_window_get_focus(GTK_WINDOW(window))))
                return FALSE;
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
            return TRUE;
        case GDK_KEY_Escape:
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
}

bool windowSystem::showConfigDialog()
{
    RenderChoice choice(Ogre::Root::getSingleton());
    if (!gtk_init_check(nullptr, nullptr))
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR,
                    "Cannot show the configuration dialog: no display", "windowSystem::showConfigDialog");

    SettingsDialog dialog(choice);
    return dialog.run();
}

// The framework's window event utilities read the engine's X11 windows'
// events themselves.
void windowSystem::connectWindowEvents(Ogre::RenderWindow*)
{
}

void windowSystem::disconnectWindowEvents(Ogre::RenderWindow*)
{
}

bool windowSystem::screenSize(unsigned& width, unsigned& height)
{
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return false;
    // The X screen spans every monitor; its size has no newer call.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const int screenWidth = gdk_screen_get_width(screen), screenHeight = gdk_screen_get_height(screen);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (screenWidth <= 0 || screenHeight <= 0)
        return false;
    width = static_cast<unsigned>(screenWidth);
    height = static_cast<unsigned>(screenHeight);
    return true;
}

void windowSystem::limitWindowSize(Ogre::RenderWindow* window, unsigned width, unsigned height)
{
    Display* display = nullptr;
    Window handle = 0;
    window->getCustomAttribute("XDISPLAY", &display);
    window->getCustomAttribute("WINDOW", &handle);
    if (!display || !handle)
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long given = 0;
    XGetWMNormalHints(display, handle, hints, &given);
    hints->flags |= PMaxSize;
    hints->max_width = static_cast<int>(width);
    hints->max_height = static_cast<int>(height);
    XSetWMNormalHints(display, handle, hints);
    XFree(hints);
    XFlush(display);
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

void windowSystem::endAtOnce(int status)
{
    _exit(status);
}
