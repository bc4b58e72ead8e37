// How the waiting-room web view reports its page's load outcome.
#ifndef ADVERTISEMENTS_WAITING_ROOM_MEDIA_VIEW_DELEGATE_H_
#define ADVERTISEMENTS_WAITING_ROOM_MEDIA_VIEW_DELEGATE_H_

class MediaViewDelegate {
 public:
  virtual ~MediaViewDelegate() = default;
  virtual void OnMediaLoadSucceeded() {}
  virtual void OnMediaLoadFailed() {}
};

#endif  // ADVERTISEMENTS_WAITING_ROOM_MEDIA_VIEW_DELEGATE_H_
