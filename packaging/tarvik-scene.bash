# bash completion for tarvik-scene: its subcommands and their options, .tvk files where a scene
# is expected, and the kind of file each command writes where it writes one.
# Installed as /usr/share/bash-completion/completions/tarvik-scene, which bash-completion loads
# the first time the command is completed.

_tarvik_scene() {
    local cur prev words cword
    _init_completion || return

    local commands="check dump render walk bench map view edit thumbnail export"
    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
        return
    fi

    local command=${words[1]} options
    case $command in
        check) options="" ;;
        dump) options="--texels" ;;
        render) options="--size --feet --angles" ;;
        walk) options="--keyspeed --mouse --size" ;;
        bench) options="--size --frames" ;;
        map) options="--size --findings" ;;
        view) options="--watch --plan --size --feet --angles --keyspeed --mouse" ;;
        edit) options="--size --feet --angles --keyspeed --mouse" ;;
        thumbnail | export) options="" ;;
        *) return ;;
    esac

    # Which operand the word is: the words before it, less the options and their values. A
    # word that is an option's value gets nothing offered (a number or WxH).
    local i values=0 operand=0
    for ((i = 2; i < cword; i++)); do
        if ((values > 0)); then
            ((values--))
            continue
        fi
        case ${words[i]} in
            --size | --frames | --keyspeed) values=1 ;;
            --angles) values=2 ;;
            --feet) values=3 ;;
            --mouse) values=4 ;;
            -*) ;;
            *) ((operand++)) ;;
        esac
    done
    ((values > 0)) && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    case $command:$operand in
        check:* | *:0) _filedir tvk ;;
        render:1 | thumbnail:1) _filedir png ;;
        map:1) _filedir '@(png|svg)' ;;
        export:1) _filedir '@(glb|gltf)' ;;
    esac
} &&
    complete -F _tarvik_scene tarvik-scene
