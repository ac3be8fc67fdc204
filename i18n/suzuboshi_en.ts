<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Launcher</name>
    <message>
        <source>このプログラムの場所がわかりません: %1</source>
        <translation>cannot find where this program is: %1</translation>
    </message>
    <message>
        <source>ゲームのウィンドウを起動できません（%1）: %2</source>
        <translation>cannot start the game&apos;s windows (%1): %2</translation>
    </message>
</context>
<context>
    <name>ListRooms</name>
    <message>
        <source>ローカルネットワークで答えた部屋はありません（問い合わせ先: %1）</source>
        <translation>no room answered on the local network (asked %1)</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>ゲームを映すディスプレイがありません。suzuboshi はデスクトップのゲームで、デスクトップのセッションから起動します（DISPLAY が設定されていません）。</source>
        <translation>no display to show the game on: suzuboshi is a desktop game, started from a desktop session (DISPLAY is not set).</translation>
    </message>
    <message>
        <source>ディスプレイ「%1」につながりません。suzuboshi はデスクトップのゲームで、デスクトップのセッションから起動します。</source>
        <translation>cannot reach the display &quot;%1&quot;: suzuboshi is a desktop game, started from a desktop session.</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>%1: ポート「%2」は %3 から 65535 までの数ではありません</source>
        <translation>%1: the port &quot;%2&quot; is not a number from %3 to 65535</translation>
    </message>
    <message>
        <source>%1 と %2 は一緒に使えません</source>
        <translation>%1 and %2 cannot be used together</translation>
    </message>
    <message>
        <source>--code: 部屋番号は、ホストに表示される四桁の数です</source>
        <translation>--code: the room code is four digits, as the host shows it</translation>
    </message>
    <message>
        <source>「%1」というオプションはありません</source>
        <translation>unknown option &quot;%1&quot;</translation>
    </message>
    <message>
        <source>余分な引数「%1」</source>
        <translation>unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--code は --host か --join と共に使います</source>
        <translation>--code goes with --host or --join</translation>
    </message>
    <message>
        <source>使い方: %1 [オプション]
ひとつのキーボードを四人で囲む、石取りゲームです。オプションがなければ、ゲームが始まります。

  -h, --help               この説明を出して終わる
      --version            プログラムの版を出して終わる
      --replay FILE        記録したゲームを見る
      --replay-last        いちばん新しい記録を見る
      --verify-replay FILE...
                           記録をウィンドウなしで遊び直して確かめ、一件につき一行を出す
      --host [PORT]        ネットワークの部屋を開く（ポートの指定がなければ UDP の %2）
      --join [HOST[:PORT]] ネットワークの部屋に入る。アドレスがなければ、ローカルネットワークの
                           部屋を並べたウィンドウが開き、部屋番号を尋ねる
      --list-rooms [PORT]  ローカルネットワークで開いている部屋を並べて終わる
      --code NNNN          部屋の四桁の番号（--host か --join と共に）
</source>
        <translation>Usage: %1 [OPTION]
A four-player capture game for one keyboard. Without an option, the game starts.

  -h, --help               show this help and exit
      --version            show the program&apos;s version and exit
      --replay FILE        watch a recorded game
      --replay-last        watch the newest recorded game
      --verify-replay FILE...
                           play recordings again without windows and check them, one line
                           each
      --host [PORT]        open a network room (UDP port %2 unless given)
      --join [HOST[:PORT]] join a network room; without an address, a window lists the rooms
                           on the local network and asks for the room&apos;s code
      --list-rooms [PORT]  list the rooms open on the local network and exit
      --code NNNN          the room&apos;s four-digit code, with --host or --join
</translation>
    </message>
    <message>
        <source>%1 には記録のファイルが要ります</source>
        <translation>%1 needs the recording&apos;s file</translation>
    </message>
</context>
<context>
    <name>TFormHelp</name>
    <message>
        <source>基本ルールはオセロそのまんま。</source>
        <translation>The rules are plain Reversi. But each</translation>
    </message>
    <message>
        <source>ただし敵の石をめくるたびに</source>
        <translation>time you flip rival stones, you earn</translation>
    </message>
    <message>
        <source>『２の「一度にめくった枚数 － １」乗』両が</source>
        <translation>2^(stones flipped at once − 1) ryō</translation>
    </message>
    <message>
        <source>持ち金として手に入り、</source>
        <translation>for your purse. At the end, your</translation>
    </message>
    <message>
        <source>ゲーム終了時に取った石の数の２乗を</source>
        <translation>money times your stones squared</translation>
    </message>
    <message>
        <source>かけたものが最終的なスコアとなります。</source>
        <translation>is your final score.</translation>
    </message>
    <message>
        <source>操作は上下左右の移動と決定。</source>
        <translation>Keys: up, down, left, right, place.</translation>
    </message>
    <message>
        <source>キーは「人力」設定の右に表示されます。</source>
        <translation>Your keys show beside “Person”.</translation>
    </message>
    <message>
        <source>人力以外にすればCOMが担当します。</source>
        <translation>Others leave it to the computer.</translation>
    </message>
    <message>
        <source>「赤い彗星」はデンジャーなので注意（笑）</source>
        <translation>“Red Comet” is dangerous! (lol)</translation>
    </message>
    <message>
        <source>ルールはリアルタイムと順番置きの</source>
        <translation>Two ways to play: real time</translation>
    </message>
    <message>
        <source>２種類を用意しました。</source>
        <translation>and turn by turn.</translation>
    </message>
    <message>
        <source>気分によって使い分けるが吉。</source>
        <translation>Pick whichever suits your mood.</translation>
    </message>
    <message>
        <source>それではごゆるりとお楽しみください～</source>
        <translation>Now, take your time and enjoy~</translation>
    </message>
    <message>
        <source>もっともゆっくりしていると</source>
        <translation>Though if you take too much time,</translation>
    </message>
    <message>
        <source>あっという間に石を取られますが（笑）</source>
        <translation>your stones are gone in a flash (lol)</translation>
    </message>
    <message>
        <source>簡易説明書</source>
        <translation>Quick guide</translation>
    </message>
    <message>
        <source>了解</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>鈴星鉱</source>
        <translation>Suzuboshi</translation>
    </message>
    <message>
        <source>鈴星鉱(休戦中)</source>
        <translation>Suzuboshi (truce)</translation>
    </message>
    <message>
        <source>おぷしょん</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>結果清算</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>争奪終了</source>
        <translation>End game</translation>
    </message>
    <message>
        <source>%1 両</source>
        <translation>%1 ryō</translation>
    </message>
    <message>
        <source>%1 坪</source>
        <translation>%1 plots</translation>
    </message>
    <message>
        <source>+%1両</source>
        <translation>+%1 ryō</translation>
    </message>
    <message>
        <source>1/%1両</source>
        <translation>1/%1 ryō</translation>
    </message>
    <message>
        <source>採掘不可</source>
        <translation>No mining</translation>
    </message>
    <message>
        <source>そこまで！！</source>
        <translation>That&apos;s it!!</translation>
    </message>
    <message>
        <source>ゲームを起動したフォルダ「%1」</source>
        <translation>the folder the game was started in (%1)</translation>
    </message>
    <message>
        <source>フォルダ「%1」</source>
        <translation>the folder %1</translation>
    </message>
    <message>
        <source>効果音のファイル「%1」が%2に見つかりません。%1 をこのフォルダに置くか、効果音のファイルがあるフォルダでゲームを起動してください。ゲームは音なしで続きます。</source>
        <translation>The sound file “%1” is not in %2. Put %1 in that folder, or start the game in the folder that holds its sound files. The game goes on without sound.</translation>
    </message>
    <message>
        <source>%2にある効果音のファイル「%1」を音として読めません。ファイルが壊れているか、鳴らせない形式です。正しいファイルに置き換えてください。ゲームは音なしで続きます。</source>
        <translation>The sound file “%1” in %2 cannot be read as sound: it is damaged, or in a format that cannot be played. Replace it with a good one. The game goes on without sound.</translation>
    </message>
    <message>
        <source>音の出力先がありません。ゲームは音なしで続きます。音を出すには、出力装置をつないでサウンドの設定を確かめ、ゲームを起動し直してください。</source>
        <translation>There is no sound output. The game goes on without sound. For sound, connect an output device, check the sound settings and start the game again.</translation>
    </message>
    <message>
        <source>効果音を鳴らせません。ゲームは音なしで続きます。</source>
        <translation>The sounds cannot be played. The game goes on without sound.</translation>
    </message>
</context>
<context>
    <name>TFormOption</name>
    <message>
        <source>鈴星鉱おぷしょん</source>
        <translation>Suzuboshi options</translation>
    </message>
    <message>
        <source>争奪開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>争奪再開</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>説明書召喚</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>終決</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>人力</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>カラクリ武者</source>
        <translation>Automaton</translation>
    </message>
    <message>
        <source>夜鴉衆</source>
        <translation>Night Crows</translation>
    </message>
    <message>
        <source>赤い彗星</source>
        <translation>Red Comet</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Player %1</translation>
    </message>
    <message>
        <source>げぇむ進行方法</source>
        <translation>How the game runs</translation>
    </message>
    <message>
        <source>リアルタイム</source>
        <translation>Real time</translation>
    </message>
    <message>
        <source>順番に</source>
        <translation>Turn by turn</translation>
    </message>
</context>
<context>
    <name>TFormResult</name>
    <message>
        <source>争奪結果発表！</source>
        <translation>And the results are in!</translation>
    </message>
    <message>
        <source>両</source>
        <translation>ryō</translation>
    </message>
    <message>
        <source>坪</source>
        <translation>plots</translation>
    </message>
    <message>
        <source>点</source>
        <translation>pts</translation>
    </message>
    <message>
        <source>勝利！</source>
        <translation>Victory!</translation>
    </message>
    <message>
        <source>（順位）</source>
        <translation>(rank)</translation>
    </message>
    <message>
        <source>%1両</source>
        <translation>%1 ryō</translation>
    </message>
    <message>
        <source>×（%1坪）^2</source>
        <translation> × (%1 plots)²</translation>
    </message>
    <message>
        <source> ＝ %1点</source>
        <translation> = %1 pts</translation>
    </message>
    <message>
        <source>勝者おらず！！</source>
        <translation>No winner!!</translation>
    </message>
    <message>
        <source>勝者  Player%1 ！！</source>
        <translation>Winner: Player %1!!</translation>
    </message>
    <message>
        <source>%1位 +%2pts</source>
        <translation>#%1 +%2pts</translation>
    </message>
</context>
<context>
    <name>TGameRecording</name>
    <message>
        <source>ゲームを記録できませんでした: %1</source>
        <translation>The game could not be recorded: %1</translation>
    </message>
</context>
<context>
    <name>TLockstep</name>
    <message>
        <source>席 %1 が入り直しました。%2 ティックから遊びます</source>
        <translation>seat %1 joined again; it plays from tick %2</translation>
    </message>
    <message>
        <source>席 %1: %2</source>
        <translation>seat %1: %2</translation>
    </message>
    <message>
        <source>ホスト: %1</source>
        <translation>the host: %1</translation>
    </message>
    <message>
        <source>ホストがこのマシンを部屋から外しました</source>
        <translation>the host dropped this machine from the room</translation>
    </message>
    <message>
        <source>ホストが外しました</source>
        <translation>dropped by the host</translation>
    </message>
    <message>
        <source>部屋を出ました</source>
        <translation>left the room</translation>
    </message>
    <message>
        <source>ホストが止めました: 食い違い</source>
        <translation>the host stopped: out of step</translation>
    </message>
    <message>
        <source>ホストが抜けました</source>
        <translation>the host left</translation>
    </message>
    <message>
        <source>3 秒間入力がありません</source>
        <translation>no inputs for 3 s</translation>
    </message>
    <message>
        <source>3 秒間音沙汰がありません</source>
        <translation>silent for 3 s</translation>
    </message>
    <message>
        <source>3 秒間ホストから便りがありません（ホストか、このマシンか、あいだのネットワークが止まりました）</source>
        <translation>no word from the host for 3 s (the host, this machine or the network between them stopped)</translation>
    </message>
    <message>
        <source>ほかの席の入力</source>
        <translation>inputs for another seat</translation>
    </message>
    <message>
        <source>%1 ティックで順番の狂った入力</source>
        <translation>inputs out of order at tick %1</translation>
    </message>
    <message>
        <source>%1 ティックで先に進みすぎた入力</source>
        <translation>inputs too far ahead at tick %1</translation>
    </message>
    <message>
        <source>参加者からの中継</source>
        <translation>a relay from a joiner</translation>
    </message>
    <message>
        <source>ほかの席のハッシュ</source>
        <translation>a hash for another seat</translation>
    </message>
    <message>
        <source>多すぎるハッシュ</source>
        <translation>too many hashes</translation>
    </message>
    <message>
        <source>参加者からの席の表</source>
        <translation>a seat table from a joiner</translation>
    </message>
    <message>
        <source>参加者からのペース</source>
        <translation>a pace from a joiner</translation>
    </message>
    <message>
        <source>対戦中に届いた参加の手続きのメッセージ（種類 %1）</source>
        <translation>a message of the joining (type %1) in play</translation>
    </message>
</context>
<context>
    <name>TMediaPlayer</name>
    <message>
        <source>ファイルに音が入っていません</source>
        <translation>the file holds no sound</translation>
    </message>
    <message>
        <source>音を読み出せません</source>
        <translation>the sound cannot be read</translation>
    </message>
    <message>
        <source>音の出力装置がありません</source>
        <translation>no sound output device is available</translation>
    </message>
    <message>
        <source>この形式は出力装置で鳴らせません</source>
        <translation>the sound device cannot play this format</translation>
    </message>
    <message>
        <source>開いている音がありません。出力装置がまだ開かれていません。</source>
        <translation>No sound is open: the sound device has not been opened.</translation>
    </message>
</context>
<context>
    <name>TNetConnecting</name>
    <message>
        <source>ローカルネットワークを探せません: %1。</source>
        <translation>The local network cannot be searched: %1.</translation>
    </message>
    <message>
        <source>ローカルネットワークで部屋を探しています…</source>
        <translation>Searching the local network for rooms…</translation>
    </message>
    <message>
        <source>ローカルネットワークで答えた部屋はまだありません。ほかのポートの部屋や、ルーターの向こうの部屋には、アドレスで入ります。</source>
        <translation>No room has answered on the local network yet. A room on another port, or beyond a router, is joined by its address.</translation>
    </message>
    <message>
        <source>鈴星鉱: ネットワーク対戦に入る</source>
        <translation>Suzuboshi: join a network game</translation>
    </message>
    <message>
        <source>ホスト または ホスト:ポート</source>
        <translation>host or host:port</translation>
    </message>
    <message>
        <source>四桁の数</source>
        <translation>four digits</translation>
    </message>
    <message>
        <source>入る</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>やめる</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ローカルネットワークの部屋（部屋番号はホストに教わってください）:</source>
        <translation>Rooms on the local network (the room code is the host&apos;s to tell):</translation>
    </message>
    <message>
        <source>ホストのアドレス</source>
        <translation>Host address</translation>
    </message>
    <message>
        <source>部屋番号</source>
        <translation>Room code</translation>
    </message>
    <message>
        <source>部屋番号は、ホストに表示される四桁の数です。</source>
        <translation>The room code is four digits, as the host shows it.</translation>
    </message>
    <message>
        <source>鈴星鉱: ネットワーク対戦に入っています</source>
        <translation>Suzuboshi: joining a network game</translation>
    </message>
    <message>
        <source>%1 に接続しています…</source>
        <translation>Connecting to %1…</translation>
    </message>
</context>
<context>
    <name>TNetEndpoint</name>
    <message>
        <source>ネットワークのライブラリを始められません</source>
        <translation>the network library could not start</translation>
    </message>
    <message>
        <source>ネットワークのソケットを開けません</source>
        <translation>cannot open a network socket</translation>
    </message>
    <message>
        <source>ブロードキャストのためのネットワークのソケットを開けません</source>
        <translation>cannot open a network socket for broadcasts</translation>
    </message>
    <message>
        <source>%1 のマシン</source>
        <translation>the machine at %1</translation>
    </message>
    <message>
        <source>「%1」のポートは 1 から 65535 までの数ではありません</source>
        <translation>the port in &quot;%1&quot; is not a number from 1 to 65535</translation>
    </message>
    <message>
        <source>「%1」にホストがありません</source>
        <translation>no host in &quot;%1&quot;</translation>
    </message>
    <message>
        <source>「%1」はこのマシンのアドレスではありません</source>
        <translation>&quot;%1&quot; is not an address of this machine</translation>
    </message>
    <message>
        <source>ポート %1 で待ち受けられません（そこでほかの部屋が開いていませんか？）</source>
        <translation>cannot listen on port %1 (is another room open there?)</translation>
    </message>
    <message>
        <source>ホスト「%1」が見つかりません</source>
        <translation>cannot find the host &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ネットワークの接続を開けません</source>
        <translation>cannot open a network connection</translation>
    </message>
    <message>
        <source>%1 に接続できません</source>
        <translation>cannot connect to %1</translation>
    </message>
    <message>
        <source>%1を断りました: %2</source>
        <translation>refused %1: %2</translation>
    </message>
    <message>
        <source>席 %1 が入りました</source>
        <translation>seat %1 joined</translation>
    </message>
    <message>
        <source>%1を外しました: %2 秒以内に挨拶がありません</source>
        <translation>dropped %1: no hello within %2 s</translation>
    </message>
    <message>
        <source>ホスト</source>
        <translation>the host</translation>
    </message>
    <message>
        <source>席 %1</source>
        <translation>seat %1</translation>
    </message>
    <message>
        <source>%1が壊れたメッセージを送りました（%2）</source>
        <translation>%1 sent a malformed message (%2)</translation>
    </message>
    <message>
        <source>壊れたメッセージ</source>
        <translation>a malformed message</translation>
    </message>
    <message>
        <source>ホストが壊れたメッセージを送りました</source>
        <translation>the host sent a malformed message</translation>
    </message>
    <message>
        <source>%1が挨拶の前に話しました</source>
        <translation>%1 spoke before its hello</translation>
    </message>
    <message>
        <source>ホストに断られました: %1</source>
        <translation>refused by the host: %1</translation>
    </message>
    <message>
        <source>ホストがホストとして答えませんでした</source>
        <translation>the host did not answer as a host</translation>
    </message>
    <message>
        <source>ホストが、ゲームの持つより多くの履歴を送りました</source>
        <translation>the host sent more history than a game keeps</translation>
    </message>
    <message>
        <source>ホストが、八時間を超える対戦に追いつくようこのマシンに求めました</source>
        <translation>the host asked this machine to catch up on more than eight hours of play</translation>
    </message>
    <message>
        <source>このマシンが遊べるようになる前に、ホストが送りすぎました</source>
        <translation>the host sent too much before this machine could play</translation>
    </message>
    <message>
        <source>%1を断りました: 一度に訪ねてくるマシンが多すぎます</source>
        <translation>turned away %1: too many machines knocking at once</translation>
    </message>
    <message>
        <source>ホストが部屋を閉じました</source>
        <translation>the host closed the room</translation>
    </message>
    <message>
        <source>ホストから答えがありません</source>
        <translation>no answer from the host</translation>
    </message>
    <message>
        <source>ホストとの接続が切れました</source>
        <translation>the connection to the host was lost</translation>
    </message>
    <message>
        <source>接続が切れました</source>
        <translation>the connection was lost</translation>
    </message>
    <message>
        <source>席 %1 が出ました</source>
        <translation>seat %1 left</translation>
    </message>
    <message>
        <source>席 %1: 接続が切れました（そのマシンが答えなくなりました）</source>
        <translation>seat %1: the connection was lost (its machine stopped answering)</translation>
    </message>
</context>
<context>
    <name>TNetStatus</name>
    <message>
        <source>鈴星鉱 ネットワーク</source>
        <translation>Suzuboshi network</translation>
    </message>
</context>
<context>
    <name>TNetworkLink</name>
    <message>
        <source>Player %1</source>
        <translation>Player %1</translation>
    </message>
    <message>
        <source>ホストが抜けました</source>
        <translation>the host has left</translation>
    </message>
    <message>
        <source>ネットワーク対戦はここで終わります: %1。</source>
        <translation>The network game ends here: %1.</translation>
    </message>
    <message>
        <source>あちらで対戦が続くあいだは、このマシンは入り直して自分の席を取り戻せます: %1</source>
        <translation> While the games go on there, this machine can join again and take its own seat back: %1</translation>
    </message>
    <message>
        <source>ホストが %1 ティックの後でネットワーク対戦を終えました。どのマシンでもゲームはここで止まります。</source>
        <translation>The host ended the network game after tick %1: the game stops here, as on every machine.</translation>
    </message>
    <message>
        <source>%2 ティックで %1 と食い違いました。どのマシンでもゲームは止まります。ゲームの記録はそれぞれのマシンに残ります。</source>
        <translation>Out of step with %1 at tick %2: the game stops on every machine. Each machine keeps its recording of the game.</translation>
    </message>
    <message>
        <source>%1 を待っています</source>
        <translation>waiting for %1</translation>
    </message>
    <message>
        <source>ポート %1 で部屋を開いています</source>
        <translation>Room open on port %1</translation>
    </message>
    <message>
        <source>ポート %1（%2）で部屋を開いています</source>
        <translation>Room open on port %1 at %2</translation>
    </message>
    <message>
        <source>部屋番号: %1</source>
        <translation>Room code: %1</translation>
    </message>
    <message>
        <source>%1: このマシン（ホスト）</source>
        <translation>%1: this machine (the host)</translation>
    </message>
    <message>
        <source>%1: 参加、往復 %2 ms</source>
        <translation>%1: joined, round trip %2 ms</translation>
    </message>
    <message>
        <source>%1: 参加</source>
        <translation>%1: joined</translation>
    </message>
    <message>
        <source>%1 の部屋に %2 として参加しました</source>
        <translation>Joined the room at %1 as %2</translation>
    </message>
    <message>
        <source>ホストとの往復: %1 ms</source>
        <translation>Round trip to the host: %1 ms</translation>
    </message>
    <message>
        <source>ホストがゲームを始めるのを待っています</source>
        <translation>Waiting for the host to start the game</translation>
    </message>
    <message>
        <source>自分のキーはこの画面ですぐ効きます。ほかのプレイヤーのキーは、届いたとき（往復の半分ほど後）に表れます</source>
        <translation>Your keys act at once on this screen; the other players&apos; keys show when they arrive (about half a round trip later)</translation>
    </message>
    <message>
        <source>確定したゲームより %1 ティック先を進んでいます（最大 %2）。これまでの修正: %3 回、最も深いもので %4 ティック前まで</source>
        <translation>Running %1 tick(s) ahead of the confirmed game (at most %2); corrections so far: %3, the deepest %4 tick(s) back</translation>
    </message>
    <message>
        <source>ネットワーク対戦は終わりました。</source>
        <translation>The network game has ended.</translation>
    </message>
    <message>
        <source>%1 ティックでゲームに追いつきました</source>
        <translation>caught up with the game at tick %1</translation>
    </message>
    <message>
        <source>ホストが対戦を始めました</source>
        <translation>the host began the games</translation>
    </message>
    <message>
        <source>%1 がゲームを止めました（ウィンドウがフォーカスを失いました）</source>
        <translation>%1 paused the game (its window lost the focus)</translation>
    </message>
    <message>
        <source>%1 が戻りました。そのマシンが入り直しました</source>
        <translation>%1 is back: its machine joined again</translation>
    </message>
    <message>
        <source>%1 はこれからコンピュータ（夜鴉衆）が遊びます</source>
        <translation>%1 is played by the computer (Night Crows) from now on</translation>
    </message>
</context>
<context>
    <name>TRefusal</name>
    <message>
        <source>ホストは、ネットワークのプロトコルの別の版を話しています。</source>
        <translation>The host speaks another version of the network protocol.</translation>
    </message>
    <message>
        <source>ホストは別の版のゲームを動かしています。両方が同じ版である必要があります。</source>
        <translation>The host runs another version of the game; both need the same one.</translation>
    </message>
    <message>
        <source>部屋番号がホストのものと違うか、いまこの部屋にはこのマシンの席がありません（対戦が始まった後は、その席で遊んでいたマシンだけが席を取り戻せます）。</source>
        <translation>The room code is not the host&apos;s, or the room has no seat for this machine now (once its games have begun, only the machine that played a seat can take it back).</translation>
    </message>
    <message>
        <source>いまこの部屋には、もうマシンが入れません。一度に入ろうとするマシンが多すぎます。</source>
        <translation>The room has no place for another machine now: too many are joining at once.</translation>
    </message>
    <message>
        <source>この部屋の対戦は始まっています。入り直せるのは、外されたマシンだけです。</source>
        <translation>The games in that room have begun; only a machine that was dropped may join again.</translation>
    </message>
    <message>
        <source>断られました。</source>
        <translation>Refused.</translation>
    </message>
</context>
<context>
    <name>TReplay</name>
    <message>
        <source>記録にしては大きすぎます（%1 バイト、最大 %2）</source>
        <translation>too large for a recording (%1 bytes, at most %2)</translation>
    </message>
    <message>
        <source>suzuboshi の記録ではありません（知らない識別子）</source>
        <translation>not a suzuboshi recording (unknown magic)</translation>
    </message>
    <message>
        <source>新しいプログラムが作った記録です（形式の版 %1、このプログラムが読むのは %2 まで）</source>
        <translation>made by a newer program (format version %1, this program reads %2)</translation>
    </message>
    <message>
        <source>知らない形式の版 0</source>
        <translation>unknown format version 0</translation>
    </message>
    <message>
        <source>ゲームの終わり（%1 ティック）の後にコマンドがあります</source>
        <translation>commands after the end of the game at tick %1</translation>
    </message>
    <message>
        <source>壊れています: チェックサムが中身と合いません</source>
        <translation>corrupted: the checksum does not match the contents</translation>
    </message>
    <message>
        <source>チェックポイントが欠けています（最後のものが、%1 ティックの前に来るはずのものではありません）</source>
        <translation>checkpoints missing (the last is not the one due before tick %1)</translation>
    </message>
    <message>
        <source>開けません: %1</source>
        <translation>cannot open: %1</translation>
    </message>
    <message>
        <source>普通のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>読めません: %1</source>
        <translation>cannot read: %1</translation>
    </message>
</context>
<context>
    <name>TReplayPlayback</name>
    <message>
        <source>鈴星鉱 ― 再生 終了</source>
        <translation>Suzuboshi ― playback finished</translation>
    </message>
    <message>
        <source>鈴星鉱 ― 再生 ×%1 一時停止</source>
        <translation>Suzuboshi ― playback ×%1 paused</translation>
    </message>
    <message>
        <source>鈴星鉱 ― 再生 ×%1</source>
        <translation>Suzuboshi ― playback ×%1</translation>
    </message>
    <message>
        <source>チェックポイント（%1 ティック）で、ゲームが記録と食い違いました。</source>
        <translation>The game differs from its recording at the checkpoint of tick %1.</translation>
    </message>
</context>
<context>
    <name>TReplayStore</name>
    <message>
        <source>%1 に書き込めません: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>記録のフォルダがありません（XDG_DATA_HOME も HOME も設定されていません）</source>
        <translation>no folder for recordings (neither XDG_DATA_HOME nor HOME is set)</translation>
    </message>
    <message>
        <source>%1 を作れません: %2</source>
        <translation>cannot create %1: %2</translation>
    </message>
</context>
<context>
    <name>TRoomFound</name>
    <message>
        <source>別の版のゲーム</source>
        <translation>another version of the game</translation>
    </message>
    <message>
        <source>対戦中。席 %1 は、そこで遊んでいたマシンに空いています</source>
        <translation>in play; seat %1 open to the machine that played it</translation>
    </message>
    <message>
        <source>対戦中</source>
        <translation>in play</translation>
    </message>
    <message>
        <source>満席</source>
        <translation>full</translation>
    </message>
    <message>
        <source>空席 1（%1）</source>
        <translation>1 seat free (%1)</translation>
    </message>
    <message>
        <source>空席 %1（%2）</source>
        <translation>%1 seats free (%2)</translation>
    </message>
    <message>
        <source>部屋</source>
        <translation>a room</translation>
    </message>
    <message>
        <source>%1（%2）: %3</source>
        <translation>%1 at %2: %3</translation>
    </message>
</context>
<context>
    <name>TSeatKeys</name>
    <message>
        <source>席の鍵をしまうフォルダがありません（XDG_STATE_HOME も HOME も設定されていません）</source>
        <translation>no folder to keep the seat&apos;s key in (neither XDG_STATE_HOME nor HOME is set)</translation>
    </message>
    <message>
        <source>%1 を作れません: %2</source>
        <translation>cannot create %1: %2</translation>
    </message>
    <message>
        <source>%1 に書き込めません: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>TVerify</name>
    <message>
        <source>%1 ティックのチェックポイントで食い違います: 記録 %2、再生 %3</source>
        <translation>differs at the checkpoint of tick %1: recorded %2, replayed %3</translation>
    </message>
    <message>
        <source>終わり（%1 ティック）で食い違います: 記録 %2、再生 %3</source>
        <translation>differs at the end (tick %1): recorded %2, replayed %3</translation>
    </message>
    <message>
        <source>%1両、%2坪、%3位、%4pts</source>
        <translation>%1 ryō, %2 plots, rank %3, %4 pts</translation>
    </message>
    <message>
        <source>終わり（%1 ティック）で食い違います: 席 %2 の記録 %3、再生 %4</source>
        <translation>differs at the end (tick %1): seat %2 recorded %3, replayed %4</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>%1 に記録がありません</source>
        <translation>No recordings in %1</translation>
    </message>
    <message>
        <source>ポート %1 で部屋を開きました。部屋番号は %2 です</source>
        <translation>room open on port %1, room code %2</translation>
    </message>
    <message>
        <source>%1 のポート %2</source>
        <translation>%1, port %2</translation>
    </message>
    <message>
        <source>%1 に接続しています</source>
        <translation>connecting to %1</translation>
    </message>
    <message>
        <source>%1 から答えがありません。そちらのゲームが --host で始められたこと、アドレスとポートがそこに表示されたものであること、マシンのあいだのファイアウォールが UDP のポート %2 を塞いでいないことを確かめてください。</source>
        <translation>no answer from %1. Check that a game there was started with --host, that the address and the port are the ones it shows, and that no firewall between the machines blocks UDP port %2.</translation>
    </message>
    <message>
        <source>%1。このマシンが部屋から外されると、起動し直した後で席を取り戻せません</source>
        <translation>%1; if this machine is dropped it cannot take its seat back after a restart</translation>
    </message>
    <message>
        <source>鈴星鉱</source>
        <translation>Suzuboshi</translation>
    </message>
</context>
</TS>
