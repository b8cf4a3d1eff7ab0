// main.cpp - onlineupload, the command-line host of the library: sub-commands, their options and
// help, and the exit codes (0 success, 1 failure, 2 usage, 130 cancelled).
#include <curl/curl.h>

#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "account_commands.h"
#include "api_choice.h"
#include "cancel_signal.h"
#include "demo_command.h"
#include "failure.h"
#include "rate_text.h"
#include "sample_video_command.h"
#include "sandbox_command.h"
#include "service_commands.h"
#include "upload_commands.h"

namespace {

using namespace cli;

const char* const kCredentialsHelp =
    "Client credentials of your own application: --client-id/--client-secret, or the run-time\n"
    "variables OU_<SERVICE>_CLIENT_ID and OU_<SERVICE>_CLIENT_SECRET (e.g. OU_VIMEO_CLIENT_ID);\n"
    "without them the built-in ones of the build are used (cmake options "
    "ONLINEUPLOAD_<SERVICE>_...).\n"
    "Facebook's sign-in always uses the built-in application id: only its secret can be replaced.\n"
    "ONLINEUPLOAD_CONNECT_TO and ONLINEUPLOAD_CA_BUNDLE point the command at the sandbox\n"
    "(`onlineupload sandbox` prints both).";

struct Parsed {
  std::string service;
  CommandOptions options;
  std::string accountChoice;
  bool deny = false;
};

CLI::Validator ServiceName() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        return FindService(name) != nullptr
                   ? ""
                   : "unknown service " + name + " (use " + ServiceNames() + ")";
      },
      "SERVICE", "service");
}

void AddServiceArgument(CLI::App* command, Parsed& parsed, bool required = true) {
  auto* argument = command->add_option("service", parsed.service, "one of: " + ServiceNames());
  argument->check(ServiceName());
  if (required) argument->required();
}

void AddSignInOptions(CLI::App* command, Parsed& parsed) {
  command->add_option("--client-id", parsed.options.credentials.id, "your application's client id");
  command->add_option("--client-secret", parsed.options.credentials.secret,
                      "your application's client secret");
  command->add_flag(
      "--auto-consent", parsed.options.signIn.autoConsent,
      "act as the browser against the sandbox: open the consent page and choose Allow");
  command->add_option("--account", parsed.accountChoice,
                      "with --auto-consent: the sandbox account to allow as (name or id)");
  command->add_flag("--deny", parsed.deny, "with --auto-consent: choose Deny instead");
  command->footer(kCredentialsHelp);
}

void AddJsonFlag(CLI::App* command, Parsed& parsed) {
  command->add_flag("--json", parsed.options.json, "print a machine-readable result");
}

const ServiceInfo& ChosenService(const Parsed& parsed) { return *FindService(parsed.service); }

int Run(int argc, char** argv) {
  CLI::App app{"onlineupload - publish a video on Dailymotion, Facebook, Vimeo or YouTube"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "onlineupload 0.1.0");
  app.footer(
      "Every command has --help. Exit codes: 0 success, 1 failure, 2 wrong usage, 130 cancelled "
      "(Ctrl-C).\nTry it without an account: `onlineupload demo`.");
  Parsed parsed;
  std::function<int()> action;
  // Global options may also follow the sub-command and its arguments.
  app.fallthrough();
  std::string api;
  app.add_option("--api", api,
                 "the generation of every service's API: classic (the default unless "
                 "ONLINEUPLOAD_API or ONLINEUPLOAD_API_<SERVICE> says otherwise) or current "
                 "(the service's API as it is today)")
      ->check(CLI::IsMember({"classic", "current"}));

  auto* login =
      app.add_subcommand("login", "sign in and keep the sign-in where the service allows");
  AddServiceArgument(login, parsed);
  AddSignInOptions(login, parsed);
  login->add_flag("--show-token", parsed.options.showToken, "also print the stored refresh token");
  login->callback([&] { action = [&] { return Login(ChosenService(parsed), parsed.options); }; });

  UploadOptions upload;
  std::string rate;
  auto* send = app.add_subcommand("upload", "upload a video file and print its page address");
  AddServiceArgument(send, parsed);
  send->add_option("file", upload.file, "the video file")->required();
  send->add_option("--title", upload.details.title, "title (default: the file name)");
  send->add_option("--description", upload.details.description, "description");
  send->add_option("--tags", upload.details.tags, "tags, comma-separated");
  send->add_option("--category", upload.details.category,
                   "category: its id or name, in any letter case (see `categories`)");
  send->add_option("--privacy", upload.details.privacy,
                   "public, private or unlisted (default private)")
      ->check(CLI::IsMember({"public", "private", "unlisted"}));
  send->add_option("--playlist", upload.playlist,
                   "YouTube: put the video in this playlist (by title)");
  send->add_option("--max-rate", rate, "send at most this many bytes a second (e.g. 500k, 2M)");
  std::string page;
  send->add_option("--page", page,
                   "Facebook on today's API: the Page to publish to, by id or exact name "
                   "(default: ONLINEUPLOAD_FACEBOOK_PAGE, else the first Page)");
  AddSignInOptions(send, parsed);
  AddJsonFlag(send, parsed);
  send->callback([&] {
    upload.maxRate = ParseRate(rate);
    if (!page.empty()) setenv("ONLINEUPLOAD_FACEBOOK_PAGE", page.c_str(), 1);
    action = [&] { return Upload(ChosenService(parsed), parsed.options, upload); };
  });

  auto* limits =
      app.add_subcommand("limits", "the largest file and the longest video the account may upload");
  AddServiceArgument(limits, parsed);
  AddSignInOptions(limits, parsed);
  AddJsonFlag(limits, parsed);
  limits->callback([&] { action = [&] { return Limits(ChosenService(parsed), parsed.options); }; });

  auto* categories = app.add_subcommand("categories", "the categories the service offers");
  AddServiceArgument(categories, parsed);
  AddJsonFlag(categories, parsed);
  categories->callback(
      [&] { action = [&] { return Categories(ChosenService(parsed), parsed.options); }; });

  std::string title, description, playlistId, videoId;
  auto* playlist = app.add_subcommand("playlist", "YouTube playlists");
  playlist->require_subcommand(1);
  parsed.service = "youtube";
  auto* create =
      playlist->add_subcommand("create", "create a playlist (or find yours of that title)");
  create->add_option("title", title, "the playlist's title")->required();
  create->add_option("--description", description, "the playlist's description");
  AddSignInOptions(create, parsed);
  AddJsonFlag(create, parsed);
  create->callback([&] {
    action = [&] {
      return PlaylistCreate(ChosenService(parsed), parsed.options, title, description);
    };
  });
  auto* add = playlist->add_subcommand("add", "add a video to a playlist");
  add->add_option("playlist-id", playlistId, "the playlist's id")->required();
  add->add_option("video-id", videoId, "the video's id")->required();
  AddSignInOptions(add, parsed);
  add->callback([&] {
    action = [&] {
      return PlaylistAdd(ChosenService(parsed), parsed.options, playlistId, videoId);
    };
  });

  auto* whoami =
      app.add_subcommand("whoami",
                         "the signed-in account's user name, display name and token lifetime "
                         "(YouTube; every service with --api current)");
  AddServiceArgument(whoami, parsed, false);
  AddSignInOptions(whoami, parsed);
  AddJsonFlag(whoami, parsed);
  whoami->callback([&] { action = [&] { return WhoAmI(ChosenService(parsed), parsed.options); }; });

  auto* logout = app.add_subcommand("logout", "forget the stored sign-in of a service");
  AddServiceArgument(logout, parsed);
  logout->callback([&] { action = [&] { return Logout(ChosenService(parsed), parsed.options); }; });

  SandboxOptions sandbox;
  auto addSandboxOptions = [&](CLI::App* command) {
    command->add_option("--http-port", sandbox.httpPort, "plain HTTP port (default: any free one)");
    command->add_option("--https-port", sandbox.httpsPort, "HTTPS port (default: any free one)");
    command->add_option("--data-dir", sandbox.dataDirectory,
                        "keep uploads here (default: a temporary directory, removed at the end)");
  };
  auto* emulator = app.add_subcommand("sandbox", "run the service emulator in the foreground");
  addSandboxOptions(emulator);
  auto* proxyPort = emulator->add_option(
      "--proxy-port", sandbox.proxyPort,
      "also an HTTP proxy on this port (0: any free one) through which a browser reaches the "
      "emulated services by their real names");
  emulator
      ->add_option("--max-connections", sandbox.maxConnections,
                   "connections each listener serves at once; more wait their turn (default "
                   "256, 0: no cap)")
      ->check(CLI::Range(0u, 1000000u));
  emulator
      ->add_option("--idle-timeout", sandbox.idleTimeoutSeconds,
                   "close a connection idle this many seconds (default 60, 0: never)")
      ->check(CLI::Range(0u, 86400u));
  emulator->add_option("--hostile", sandbox.hostile,
                       "hand out tokens, codes, ids and names with hostile content (all, or "
                       "VARIANT,...; onlineupload-sandbox --help lists them)");
  emulator->add_option("--cut-upload", sandbox.cutUpload,
                       "PATH:BYTES: the first request whose path starts with PATH loses its "
                       "connection after BYTES bytes of body, so that a resumable upload can be "
                       "seen resuming");
  emulator->callback([&] {
    sandbox.proxy = proxyPort->count() > 0;
    action = [&] { return RunSandbox(sandbox); };
  });

  DemoOptions demo;
  auto* show =
      app.add_subcommand("demo", "the sandbox, a sample video, and every service end to end");
  addSandboxOptions(show);
  show->add_flag("--keep", demo.keep,
                 "leave the sandbox running for the dashboard (stop with Ctrl-C)");
  show->add_option("--max-rate", rate,
                   "send at most this many bytes a second (default on a terminal: 512k, so that "
                   "the bars can be watched)");
  show->callback([&] {
    demo.sandbox = sandbox;
    demo.maxRate = ParseRate(rate);
    action = [&] { return Demo(demo); };
  });

  std::string samplePath;
  auto* sample = app.add_subcommand(
      "sample-video", "write the demo's three-second sample clip (MP4) to try the commands with");
  sample->add_option("file", samplePath, "where to write it (replaced if it exists)")->required();
  sample->callback([&] { action = [&] { return SampleVideo(samplePath); }; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitSuccess : kExitUsage;
  }
  if (!api.empty()) ApplyApiOption(api);
  parsed.options.signIn.choice.allow = !parsed.deny;
  parsed.options.signIn.choice.account = parsed.accountChoice;
  return action();
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  curl_global_init(CURL_GLOBAL_DEFAULT);
  InstallCancelHandler();
  int code = kExitFailure;
  try {
    code = Run(argc, argv);
  } catch (const Failure& failure) {
    std::cerr << "onlineupload: " << failure.what() << "\n";
    code = failure.ExitCode();
  } catch (const std::exception& error) {
    std::cerr << "onlineupload: " << error.what() << "\n";
  }
  curl_global_cleanup();
  return code;
}
