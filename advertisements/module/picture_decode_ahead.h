// A picture from outside decoded on a worker thread before its surface
// shows it, so that the show only takes the result: the egg's pendant,
// whose file is known when the toast shows. The decode is the bounded one
// of picture_vetting.h. One picture is held at a time. Called on the UI
// thread.
#ifndef ADVERTISEMENTS_MODULE_PICTURE_DECODE_AHEAD_H_
#define ADVERTISEMENTS_MODULE_PICTURE_DECODE_AHEAD_H_

#include <QImage>
#include <QString>

namespace advertisements {

// Starts decoding the file, unless it is the one already held; the one held
// before is let go.
void DecodePictureAhead(const QString& path);

// The file's picture: the one decoded ahead if its decode has ended, or
// else decoded now; the worker is never waited for. Null when the picture
// is refused or unreadable. Nothing is held afterwards.
QImage TakePictureDecodedAhead(const QString& path);

// Lets go of the picture held, without waiting for its decode.
void ForgetPictureDecodedAhead();

// Waits for the decodes under way and ends the worker: the library goes
// next, with the worker's code.
void EndPictureDecodes();

}  // namespace advertisements

#endif  // ADVERTISEMENTS_MODULE_PICTURE_DECODE_AHEAD_H_
