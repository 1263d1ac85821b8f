#pragma once
#include <filesystem>

#include "platform/error.h"
#include "download/download_job.h"
#include "download/object_batch.h"
#include "download/transfer_context.h"
#include "server/release.h"

namespace ludorin {

// Brings one object of the job's release into its job folder: continues a
// partial file where one exists, streams under the shared speed limit,
// hashes the bytes as they arrive and, when its length and digest match,
// adds it to `verified`, whose publish() gives it its object name. Success
// also when the job's control flag or the context's halt stopped the
// transfer early; the partial file then keeps what arrived.
Status fetch_object(const TransferContext& context, DownloadJob& job, const FileEntry& entry,
                    const std::filesystem::path& job_folder, ObjectBatch& verified);

}  // namespace ludorin
