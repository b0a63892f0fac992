#version 120

uniform samplerCube faces;

varying vec3 direction;

void main()
{
    gl_FragColor = textureCube(faces, direction);
}
