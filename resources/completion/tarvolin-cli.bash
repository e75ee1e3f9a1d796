# bash completion for tarvolin-cli: commands, options, .tvx files for PROJECT, the project's
# pattern names for PATTERN, and files and folders for PATH and LOG.

# The word as the shell will pass it: a leading ~/ expanded, quotes and backslashes removed.
# Simple on purpose: nothing typed on the line is ever evaluated.
_tarvolin_cli_unquote()
{
    local word=$1
    [[ $word == "~/"* ]] && word=$HOME/${word:2}
    word=${word//\'/}
    word=${word//\"/}
    local plain="" i
    for ((i = 0; i < ${#word}; i++)); do
        if [[ ${word:i:1} == "\\" ]]; then
            ((i++))
        fi
        plain+=${word:i:1}
    done
    printf '%s' "$plain"
}

# The pattern names of a project, then #1, #2 ... for each pattern, one a line. `list` writes
# a pattern as "P<TAB>rId<TAB>Name" with tab, CR, LF and backslash escaped; names holding a tab
# or a line break cannot be typed as one word and are left out.
_tarvolin_cli_patterns()
{
    local program=$1 project=$2 kind rId name count=0
    [[ -f $project && -r $project ]] || return
    while IFS=$'\t' read -r kind rId name; do
        [[ $kind == P ]] || continue
        count=$((count + 1))
        [[ -z $name || $name == *'\t'* || $name == *'\n'* || $name == *'\r'* ]] && continue
        printf '%s\n' "${name//\\\\/\\}"
    done < <("$program" list -- "$project" 2>/dev/null)
    for ((rId = 1; rId <= count; rId++)); do
        printf '#%d\n' "$rId"
    done
}

_tarvolin_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'list preview rename undo history --help --version' -- "$cur")
        return
    fi

    local command=${COMP_WORDS[1]} options
    case $command in
    list) options='--help --version' ;;
    preview) options='--at --order --paths-from --null --help --version' ;;
    rename) options='--yes --dry-run --save --at --order --no-journal --paths-from --null --help --version' ;;
    undo) options='--yes --dry-run --batch --no-journal --help --version' ;;
    history) options='--help --version' ;;
    *) return ;;
    esac

    # Counts the positional arguments before the word being completed; --at, --order and
    # --paths-from take the next word, also when the line splits "--at=VALUE" into three words
    # at the "=".
    local -a positional=()
    local i word optionsEnded=false
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if $optionsEnded || [[ $word != --* ]]; then
            positional+=("$word")
        elif [[ $word == -- ]]; then
            optionsEnded=true
        elif [[ $word == --at || $word == --order || $word == --paths-from ]]; then
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
        fi
    done
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    if ! $optionsEnded; then
        # A date and time cannot be guessed.
        if [[ $prev == --at || ($prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --at) ]]; then
            return
        fi
        if [[ $prev == --order || ($prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --order) ]]; then
            mapfile -t COMPREPLY < <(compgen -W 'given name taken modified' -- "$cur")
            return
        fi
        # The list of --paths-from is a file.
        if [[ $prev == --paths-from || ($prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --paths-from) ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
            return
        fi
    fi

    case $command:${#positional[@]} in
    undo:0)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    undo:* | list:[1-9]* | history:*) ;;
    *:0)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[tT][vV][xX]' -- "$cur")
        ;;
    *:1)
        local project typed name
        project=$(_tarvolin_cli_unquote "${positional[0]}")
        typed=$(_tarvolin_cli_unquote "$cur")
        while IFS= read -r name; do
            [[ $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
        done < <(_tarvolin_cli_patterns "$1" "$project")
        ;;
    *)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    esac
}

complete -F _tarvolin_cli tarvolin-cli
