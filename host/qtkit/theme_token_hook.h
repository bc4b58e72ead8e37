// The client's theme colour tokens ("zv_color_..."), which its style system
// resolves in the style sheets widgets carry; Qt's own sheet engine reads a
// token as no colour and paints it opaque black. The kit installs one
// application-wide hook in every QApplication: when a widget is polished or
// styled anew and its own sheet gives its background as a token, the hook
// takes that background over from Qt and paints it in the token's colour
// for the theme the host reports at that paint. The sheet text stays as
// the widget was given it, and the hook styles nothing anew. A token the
// table does not have leaves the background unset; a token anywhere else
// in a sheet is left to Qt. Either is told in a level-2 line.
// The table: docs/host-surfaces.md.
#ifndef HOST_QTKIT_THEME_TOKEN_HOOK_H_
#define HOST_QTKIT_THEME_TOKEN_HOOK_H_

#include <QColor>
#include <QString>

namespace host {
namespace qtkit {

// The token's colour in the theme (2 is dark, every other number reads the
// light table); invalid when the table has no such token.
QColor ThemeTokenColor(int theme, const QString& token);

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_THEME_TOKEN_HOOK_H_
