#pragma once
// Uploaded images: attaching one to a saved record and discarding one that is no longer used.
#include <string>

namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::routes {

std::string media_url(Platform& p, const std::string& storage_key);
// Marks an uploaded image of the restaurant as in use; returns its address.
std::string attach_media(Platform& p, const std::string& restaurant_id, const std::string& storage_key);
// Deletes the image's bytes and record.
void release_media(Platform& p, const std::string& storage_key);

}  // namespace kuvari::local_platform::routes
