# bash completion for corvane-cli and corvane-check: the options, their values and the files
# each takes. Installed under both names, as bash-completion looks a completion up by the
# command's name.
_corvane_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --units) mapfile -t COMPREPLY < <(compgen -W 'inch mil' -- "$cur"); return ;;
        --origin) mapfile -t COMPREPLY < <(compgen -W 'absolute relative' -- "$cur"); return ;;
        --answer) mapfile -t COMPREPLY < <(compgen -W 'yes no' -- "$cur"); return ;;
        --check-format) mapfile -t COMPREPLY < <(compgen -W 'text json' -- "$cur"); return ;;
        --outlines) mapfile -t COMPREPLY < <(compgen -W 'models drawings' -- "$cur"); return ;;
        --tables) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --preview) _corvane_files 'svg'; return ;;
        --heights) _corvane_files 'csv|txt|tsv'; return ;;
        --heights-report) _corvane_files 'csv'; return ;;
        --thickness | --min-hole | --select | --model-path) COMPREPLY=(); return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--units --origin --thickness --min-hole --pin1 --answer --select
            --tables --check --check-format --preview --model-path --heights --outlines --heights-report
            --help --version' -- "$cur")
        return
    fi
    # Design files: KiCad boards and design descriptions.
    _corvane_files 'kicad_pcb|json'
}

_corvane_check() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --check-format) mapfile -t COMPREPLY < <(compgen -W 'text json' -- "$cur"); return ;;
        --preview) _corvane_files 'svg'; return ;;
        --compare) _corvane_files 'BRD|brd|emn|EMN|bdf|BDF'; return ;;
        --compare-library) _corvane_files 'LIB|lib|emp|EMP|ldf|LDF'; return ;;
        --tolerance) COMPREPLY=(); return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--check-format --preview --compare --compare-library --tolerance
            --help' -- "$cur")
        return
    fi
    # The board file comes first, then its library file: count the file names before this word,
    # passing over the options' values.
    local i files=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --check-format | --preview | --compare | --compare-library | --tolerance) i=$((i + 1)) ;;
            -*) ;;
            *) files=$((files + 1)) ;;
        esac
    done
    case $files in
        0) _corvane_files 'BRD|brd|emn|EMN|bdf|BDF' ;;
        1) _corvane_files 'LIB|lib|emp|EMP|ldf|LDF' ;;
        *) COMPREPLY=() ;;
    esac
}

# The files whose extension is one of the alternatives in $1 ("a|b") and the folders to find
# them in, for the word being completed.
_corvane_files() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    mapfile -t COMPREPLY < <(compgen -f -X '!*.@('"$1"')' -- "$cur"; compgen -d -- "$cur")
    compopt -o filenames 2>/dev/null
}

complete -F _corvane_cli corvane-cli
complete -F _corvane_check corvane-check
