// The host's directory for downloaded advertisement materials.
#ifndef ADVERTISEMENT_PATH_H_
#define ADVERTISEMENT_PATH_H_

// Never null. The text stays valid until the host changes the directory;
// the directory itself may not exist yet.
const char* GetAdvertisementPath();

#endif  // ADVERTISEMENT_PATH_H_
