#pragma once
// The command line of a content tool, `tool COMMAND [OPERAND...] [--option VALUE...] [--help]`,
// and the frame of its main.
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools {

constexpr int kContentFault = 1;
constexpr int kUsageFault = 2;

struct ToolArguments {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // the values given, by option
    bool help = false;
};

struct ToolSyntax {
    // Each command and how many operands it takes (nothing: any number).
    std::map<std::string, std::optional<std::size_t>> commands;
    // Each option that takes a value, and what that value is ("a directory").
    std::map<std::string, std::string> options;
};

// Nothing when the line is not understood; the reason goes to `err`.
inline std::optional<ToolArguments> ReadToolArguments(const std::vector<std::string>& args,
                                                      const ToolSyntax& syntax, std::ostream& err) {
    ToolArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (const auto option = syntax.options.find(arg); option != syntax.options.end()) {
            if (i + 1 >= args.size()) {
                err << "error: " << arg << " needs " << option->second << "\n";
                return std::nullopt;
            }
            parsed.options[arg] = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            err << "error: unknown option " << arg << "\n";
            return std::nullopt;
        } else if (parsed.command.empty()) {
            parsed.command = arg;
        } else {
            parsed.operands.push_back(arg);
        }
    }
    if (parsed.help) return parsed;
    const auto command = syntax.commands.find(parsed.command);
    if (command == syntax.commands.end()) {
        err << (parsed.command.empty() ? std::string("error: no command given\n")
                                       : "error: unknown command " + parsed.command + "\n");
        return std::nullopt;
    }
    if (command->second && parsed.operands.size() != *command->second) {
        err << "error: " << parsed.command << " takes " << *command->second << " operands, not "
            << parsed.operands.size() << "\n";
        return std::nullopt;
    }
    return parsed;
}

// The option's value, or `fallback` when it was not given.
inline std::string OptionOr(const ToolArguments& args, const std::string& option,
                            const std::string& fallback) {
    const auto it = args.options.find(option);
    return it == args.options.end() ? fallback : it->second;
}

// A wrong line: the reason and the usage on stderr, exit 2. --help: the usage on stdout.
// Otherwise the exit code of `run`; an error it throws is printed and exits 1.
inline int RunTool(int argc, char** argv, const ToolSyntax& syntax,
                   const std::function<void(std::ostream&)>& usage,
                   const std::function<int(const ToolArguments&)>& run) {
    const auto args = ReadToolArguments(std::vector<std::string>(argv + 1, argv + argc), syntax, std::cerr);
    if (!args) {
        usage(std::cerr);
        return kUsageFault;
    }
    if (args->help) {
        usage(std::cout);
        return 0;
    }
    try {
        return run(*args);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return kContentFault;
    }
}

}  // namespace tools
