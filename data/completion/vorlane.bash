# bash completion for vorlane-cli and the window, vorlane: commands, options,
# kits (a folder, or any file in it) and, after the kit, the installfeature ids
# that "vorlane-cli list KIT --json" offers. Installed as vorlane-cli, with
# vorlane a link to it, so that either name loads it.

# Prints WORD as the shell would pass it on: quotes and backslashes removed, a
# leading "~/" made $HOME. Nothing in it is expanded or run.
_vorlane_dequote()
{
    local word=$1 out= quote= char i
    if [[ $word == '~' || $word == '~/'* ]]; then
        word=$HOME${word:1}
    fi
    for ((i = 0; i < ${#word}; i++)); do
        char=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $char == "'" ]] && quote= || out+=$char
        elif [[ $char == '\' && ( -z $quote || ${word:i+1:1} == [\"\\\$\`] ) ]]; then
            ((++i))
            out+=${word:i:1}
        elif [[ $char == '"' ]]; then
            [[ $quote == '"' ]] && quote= || quote='"'
        elif [[ -z $quote && $char == "'" ]]; then
            quote="'"
        else
            out+=$char
        fi
    done
    printf '%s' "$out"
}

# Fills COMPREPLY with the files and folders that begin with WORD: a kit is
# its folder or any file in it, and --ids-from takes a file.
_vorlane_paths()
{
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$(_vorlane_dequote "$1")"))
}

# Fills COMPREPLY with the folders that begin with WORD: where --output puts a
# new folder.
_vorlane_folders()
{
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$(_vorlane_dequote "$1")"))
}

# True for the options that take a value as the next word.
_vorlane_takes_value()
{
    [[ $1 == --engine || $1 == --ids-from || $1 == --match || $1 == --language || $1 == --progress ||
        $1 == --output ]]
}

# The value of an option: fills COMPREPLY and succeeds when the current word
# is one, as "--opt x" or "--opt=x" (which arrives as "--opt" "=" "x").
_vorlane_option_value()
{
    local cur=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $option == = ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == = ]]; then
        cur=
    fi
    _vorlane_takes_value "$option" || return 1
    [[ $cur == = ]] && cur=
    case $option in
        --engine) COMPREPLY=($(compgen -W 'direct tools' -- "$cur")) ;;
        --progress) COMPREPLY=($(compgen -W 'json' -- "$cur")) ;;
        --ids-from) _vorlane_paths "$cur" ;;
        --output) _vorlane_folders "$cur" ;;
        *) COMPREPLY=() ;;
    esac
}

# Options that end in "=" take their value in the same word: no blank after them.
_vorlane_no_space_after_equals()
{
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
}

# Prints the ids that "PROGRAM list KIT --json" offers, one per line.
_vorlane_cli_ids()
{
    local program kit line id char i
    program=$(_vorlane_dequote "$1")
    kit=$(_vorlane_dequote "$2")
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]*\"id\":[[:space:]]*\"(.*)\",?$ ]] || continue
        line=${BASH_REMATCH[1]} id=
        for ((i = 0; i < ${#line}; i++)); do
            char=${line:i:1}
            [[ $char == '\' ]] && char=${line:++i:1}
            id+=$char
        done
        printf '%s\n' "$id"
    done < <("$program" list --json -- "$kit" 2>/dev/null)
}

_vorlane_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()

    # The words before the current one: command, kit and ids, and whether
    # "--" ended the options.
    local command= kit= ended= word i
    local -a given=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $ended ]]; then
            :
        elif [[ $word == -- ]]; then
            ended=1
            continue
        elif _vorlane_takes_value "$word"; then
            [[ ${COMP_WORDS[i + 1]} == = ]] && ((++i))
            ((i + 1 < COMP_CWORD)) && ((++i))
            continue
        elif [[ $word == -* ]]; then
            continue
        fi
        if [[ -z $command ]]; then
            command=$word
        elif [[ -z $kit ]]; then
            kit=$word
        else
            given+=("$word")
        fi
    done

    if [[ -z $ended ]]; then
        _vorlane_option_value && return
        if [[ $cur == -* ]]; then
            local options='--help --version --quiet --verbose --language='
            case $command in
                list | check) options+=' --json --' ;;
                plan) options+=' --json --ids-from= --match= --keep --skip-unknown --' ;;
                trim) options+=' --yes --json --engine= --no-verify --dry-run --ids-from= --match= --keep --skip-unknown --output= --progress= --' ;;
                restore | clean) options+=' --yes --json --dry-run --' ;;
                diff) options+=' --json --ids-from= --match= --' ;;
            esac
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            _vorlane_no_space_after_equals
            return
        fi
    fi

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'help list plan trim restore check clean diff' -- "$cur"))
    elif [[ $command == help ]]; then
        # "help COMMAND": one command, and nothing after it.
        [[ -z $kit ]] && COMPREPLY=($(compgen -W 'list plan trim restore check clean diff' -- "$cur"))
    elif [[ -z $kit || ( $command == diff && ${#given[@]} -eq 0 ) ]]; then
        _vorlane_paths "$cur"
    elif [[ $command == plan || $command == trim ]]; then
        local id chosen taken prefix
        prefix=$(_vorlane_dequote "$cur")
        while IFS= read -r id; do
            taken=
            for chosen in "${given[@]}"; do
                [[ $(_vorlane_dequote "$chosen") == "$id" ]] && taken=1
            done
            [[ -z $taken && $id == "$prefix"* ]] && COMPREPLY+=("$id")
        done < <(_vorlane_cli_ids "${COMP_WORDS[0]}" "$kit")
    fi
}

_vorlane()
{
    local cur=${COMP_WORDS[COMP_CWORD]} word i
    COMPREPLY=()
    _vorlane_option_value && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --help-all --version --verbose --engine= --language=' -- "$cur"))
        _vorlane_no_space_after_equals
        return
    fi
    # One kit, at most.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --engine || $word == --language ]]; then
            [[ ${COMP_WORDS[i + 1]} == = ]] && ((++i))
            ((++i))
        elif [[ $word != -* ]]; then
            return
        fi
    done
    _vorlane_paths "$cur"
}

complete -F _vorlane_cli vorlane-cli
complete -F _vorlane vorlane
