#include "Platform.h"

#include <gtk/gtk.h>

#include <cstdio>

int main()
{
    return runDemo();
}

void platform::showErrorBox(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);

    if (!gtk_init_check(nullptr, nullptr))
        return;

    // GTK shows nothing of a text that is not UTF-8, and an error about a
    // damaged file may quote its bytes.
    gchar* shown = g_utf8_make_valid(text.c_str(), -1);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", shown);
    g_free(shown);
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
