#include "Platform.h"

#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv)
{
    return runDemo(std::vector<std::string>(argv + 1, argv + argc));
}

// The installed program's launcher (vorlan-demo) starts it in a run
// directory of the user's own, with the installed files linked in.
std::string platform::enterUserFolder()
{
    return "";
}

namespace
{
    // GTK widens the box to the longest word and lengthens it with every
    // line, and a window beyond 32767 pixels shows nothing at all: an error
    // that quotes a long path or a damaged file needs both kept in bounds.
    // Standard error has the whole text.
    const long LONGEST_SHOWN = 2000;   // characters
    const long LONGEST_WORD  = 80;     // characters without a space or a line break

    // The text as the box can show it; GTK shows nothing of a text that is
    // not UTF-8, and an error about a damaged file may quote its bytes.
    std::string shownText(const std::string& text)
    {
        gchar* valid = g_utf8_make_valid(text.c_str(), -1);
        std::string shown;
        long characters = 0, word = 0;
        const gchar* c = valid;
        for (; *c && characters < LONGEST_SHOWN; c = g_utf8_next_char(c), ++characters)
        {
            const bool space = g_unichar_isspace(g_utf8_get_char(c));
            word = space ? 0 : word + 1;
            if (word > LONGEST_WORD)
            {
                shown += '\n';
                word = 1;
            }
            shown.append(c, g_utf8_next_char(c) - c);
        }
        if (*c)
            shown += "\n... (the whole message is on standard error)";
        g_free(valid);
        return shown;
    }
}

void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);

    if (!gtk_init_check(nullptr, nullptr))
        return;

    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", shownText(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    // GTK 3 draws no icon for the message type by itself.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show_all(box);

    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending())
        gtk_main_iteration();
}
