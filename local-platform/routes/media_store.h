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
// Writes an image's bytes under its key; a failed write leaves no partial file behind.
void write_media_file(Platform& p, const std::string& storage_key, const std::string& bytes);
// Stores an image of the restaurant as an upload that no record uses yet; returns its key.
std::string store_new_media(Platform& p, const std::string& restaurant_id, const std::string& purpose,
                            const std::string& content_type, const std::string& bytes);
// "jpg", "png" or "webp"; empty for any other type.
std::string media_extension(const std::string& content_type);
// Forgets upload addresses that were never used and deletes images that no saved record took in time.
int reap_unused_media(Platform& p);

}  // namespace kuvari::local_platform::routes
