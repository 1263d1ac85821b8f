#pragma once
// A signed update server on 127.0.0.1 for tests that plan, download and
// check releases end to end: releases published here are served as
// "{id}/latest.json", its signature and "{id}/objects/{sha256}", and every
// request is logged. A hook may answer an object itself (to cut it short
// or hold it).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "object_server.h"
#include "platform/system.h"
#include "server/release.h"
#include "server/sha256.h"
#include "server/signing_key.h"
#include "tool/manifest_writer.h"

namespace ludorin::test {

class SignedReleaseServer {
 public:
  // Answers an object's request instead of the server when it returns true.
  using ObjectHook = std::function<bool(const std::string& content, const ObjectServer::Request&,
                                        ObjectServer::Reply&)>;

  SignedReleaseServer()
      : server_(std::make_unique<ObjectServer>(
            [this](const ObjectServer::Request& request, ObjectServer::Reply& reply) { answer(request, reply); })) {}

  std::string url() const { return server_->base_url(); }
  std::string public_key() const { return key_.public_hex(); }
  ObjectServer& http() { return *server_; }

  // Publishes `files` (path → content) as the build for this system;
  // replaces what was published for the id before. Returns the release.
  Release publish(const std::string& id, const std::string& version, const std::map<std::string, std::string>& files,
                  std::uint64_t published_at = 0) {
    Release release;
    release.id = id;
    release.name = "Demo";
    release.version = version;
    release.published_at = published_at;
    PlatformBuild build;
    build.exe = files.begin()->first;
    std::lock_guard lock(mutex_);
    for (const auto& [path, content] : files) {
      const std::string digest = ludorin::sha256_hex(content);
      build.files.push_back(FileEntry{path, content.size(), digest});
      targets_["/" + id + "/objects/" + digest] = content;
    }
    release.platforms[std::string(platform::os_key(platform::kThisOs))] = build;
    const std::string manifest = tool::render_release(release);
    targets_["/" + id + "/latest.json"] = manifest;
    targets_["/" + id + "/latest.json.sig"] = key_.sign_hex(manifest) + "\n";
    return release;
  }
  // The manifest and signature of `release` served as they are: an older
  // signed release replayed, for instance.
  void serve_signed(const Release& release) {
    const std::string manifest = tool::render_release(release);
    std::lock_guard lock(mutex_);
    targets_["/" + release.id + "/latest.json"] = manifest;
    targets_["/" + release.id + "/latest.json.sig"] = key_.sign_hex(manifest) + "\n";
  }
  void withdraw(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::erase_if(targets_, [&](const auto& t) { return t.first.starts_with("/" + id + "/"); });
  }
  void on_object(ObjectHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  // How often each target was asked for.
  int count(const std::string& target) {
    int n = 0;
    for (const auto& r : server_->requests()) n += r.target == target ? 1 : 0;
    return n;
  }
  int object_requests() {
    int n = 0;
    for (const auto& r : server_->requests()) n += r.target.find("/objects/") != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  void answer(const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    std::string content;
    ObjectHook hook;
    {
      std::lock_guard lock(mutex_);
      auto it = targets_.find(request.target);
      if (it == targets_.end()) {
        reply.head(404, 0);
        return;
      }
      content = it->second;
      if (request.target.find("/objects/") != std::string::npos) hook = hook_;
    }
    if (hook && hook(content, request, reply)) return;
    ObjectServer::serve(content, request, reply);
  }

  SigningKey key_{7};
  std::mutex mutex_;
  std::map<std::string, std::string> targets_;
  ObjectHook hook_;
  std::unique_ptr<ObjectServer> server_;
};

}  // namespace ludorin::test
