<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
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
</TS>
