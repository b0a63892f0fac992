#version 120
// The sky box on the far plane: depth w / w = 1, behind everything drawn.

attribute vec4 vertex;
attribute vec3 uv0;

uniform mat4 worldViewProj;

varying vec3 direction;

void main()
{
    gl_Position = (worldViewProj * vertex).xyww;
    direction = uv0;
}
